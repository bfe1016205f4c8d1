#pragma once

// What opening a store costs at the least: reading its box files and
// decrypting every value with OpenSSL, without checksums, decoding or an
// index. The benchmarks of the store's open and of a cold start measure
// themselves against it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <openssl/evp.h>

namespace RawBoxRead {

inline quint32 u32(const char *p) {
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

// Reads every *.hive file of folder and decrypts each value under key;
// returns how many values it decrypted.
inline qint64 readAndDecrypt(const QString& folder, const QByteArray& key) {
    const QDir dir(folder);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    QByteArray out(1 << 16, Qt::Uninitialized);
    qint64 values = 0;
    for (const QString& name : dir.entryList({QStringLiteral("*.hive")})) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray data = f.readAll();
        qsizetype pos = 0;
        while (pos + 4 <= data.size()) {
            const quint32 len = u32(data.constData() + pos);
            if (len == 0) break;
            const char *frame = data.constData() + pos;
            const int keyLen = quint8(frame[5]);
            const char *value = frame + 6 + keyLen;
            const int valueLen = int(len) - 10 - keyLen;
            if (valueLen > 16) {
                if (out.size() < valueLen) out.resize(valueLen);
                int n = 0, tail = 0;
                EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                                   reinterpret_cast<const unsigned char *>(key.constData()),
                                   reinterpret_cast<const unsigned char *>(value));
                EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &n,
                                  reinterpret_cast<const unsigned char *>(value + 16),
                                  valueLen - 16);
                EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + n, &tail);
                ++values;
            }
            pos += len;
        }
    }
    EVP_CIPHER_CTX_free(ctx);
    return values;
}

}  // namespace RawBoxRead
