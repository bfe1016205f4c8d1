#include "core/db/box_cipher.h"

#include <QCryptographicHash>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

BoxCipher::BoxCipher(const QByteArray& key) {
    if (key.size() != kKeySize) {
        throw std::invalid_argument("the box key must be 32 bytes, not " +
                                    std::to_string(key.size()));
    }
    std::memcpy(m_key, key.constData(), kKeySize);
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    m_keyCheck = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef *>(digest.constData()), digest.size()));
    m_ctx = EVP_CIPHER_CTX_new();
    m_decryptCtx = EVP_CIPHER_CTX_new();
    if (!m_ctx || !m_decryptCtx ||
        EVP_EncryptInit_ex(m_ctx, EVP_aes_256_cbc(), nullptr, m_key, nullptr) != 1 ||
        EVP_DecryptInit_ex(m_decryptCtx, EVP_aes_256_ecb(), nullptr, m_key, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(m_decryptCtx, 0) != 1) {
        EVP_CIPHER_CTX_free(m_ctx);
        EVP_CIPHER_CTX_free(m_decryptCtx);
        OPENSSL_cleanse(m_key, sizeof m_key);
        throw std::runtime_error("cannot set up the box cipher");
    }
}

BoxCipher::~BoxCipher() {
    OPENSSL_cleanse(m_key, sizeof m_key);
    OPENSSL_cleanse(m_ivPool, sizeof m_ivPool);
    EVP_CIPHER_CTX_free(m_ctx);
    EVP_CIPHER_CTX_free(m_decryptCtx);
}

QByteArray BoxCipher::encrypt(const char *data, qsizetype size) const {
    QByteArray out(kIvSize + (size / 16 + 1) * 16, Qt::Uninitialized);
    auto *iv = reinterpret_cast<unsigned char *>(out.data());
    nextIv(iv);
    int written = 0;
    int tail = 0;
    if (EVP_EncryptInit_ex(m_ctx, nullptr, nullptr, nullptr, iv) != 1 ||
        EVP_EncryptUpdate(m_ctx, iv + kIvSize, &written,
                          reinterpret_cast<const unsigned char *>(data), int(size)) != 1 ||
        EVP_EncryptFinal_ex(m_ctx, iv + kIvSize + written, &tail) != 1) {
        throw std::runtime_error("encryption failed");
    }
    out.resize(kIvSize + written + tail);
    return out;
}

void BoxCipher::nextIv(unsigned char *iv) const {
    if (m_ivUsed + kIvSize > qsizetype(sizeof m_ivPool)) {
        // The kernel's random source, a pool at a time: a first sync
        // encrypts thousands of values, each under its own IV.
        std::size_t done = 0;
        while (done < sizeof m_ivPool) {
            const ssize_t n = ::getrandom(m_ivPool + done, sizeof m_ivPool - done, 0);
            if (n < 0) {
                if (errno == EINTR) continue;
                throw std::runtime_error("no random bytes for an IV");
            }
            done += std::size_t(n);
        }
        m_ivUsed = 0;
    }
    std::memcpy(iv, m_ivPool + m_ivUsed, kIvSize);
    // Each byte goes out once.
    OPENSSL_cleanse(m_ivPool + m_ivUsed, kIvSize);
    m_ivUsed += kIvSize;
}

QByteArray BoxCipher::decrypt(const char *data, qsizetype size) const {
    if (size < kIvSize + 16 || (size - kIvSize) % 16 != 0) {
        throw std::runtime_error("encrypted value has a wrong length");
    }
    // CBC by hand: each plaintext block is its ciphertext block run back
    // through AES, xored with the ciphertext block before it (the IV for the
    // first). The blocks do not wait on each other, so one call takes them
    // all, and no value sets the cipher up again for its IV: an opening
    // decrypts every value of the store.
    const auto *in = reinterpret_cast<const unsigned char *>(data);
    const qsizetype blocks = size - kIvSize;
    QByteArray out(blocks, Qt::Uninitialized);
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    int written = 0;
    if (EVP_DecryptUpdate(m_decryptCtx, dst, &written, in + kIvSize, int(blocks)) != 1 ||
        written != int(blocks)) {
        throw std::runtime_error("decryption failed");
    }
    // Eight bytes at a time: the blocks are whole, and the bytes before each
    // ciphertext block are the IV or the block before it.
    for (qsizetype i = 0; i < blocks; i += 8) {
        std::uint64_t plain;
        std::uint64_t chain;
        std::memcpy(&plain, dst + i, 8);
        std::memcpy(&chain, in + i, 8);
        plain ^= chain;
        std::memcpy(dst + i, &plain, 8);
    }
    // PKCS#7: 1 to 16 bytes, each holding their count.
    const unsigned pad = dst[blocks - 1];
    if (pad == 0 || pad > 16) throw std::runtime_error("decryption failed: bad padding");
    for (qsizetype i = blocks - qsizetype(pad); i < blocks; ++i) {
        if (dst[i] != pad) throw std::runtime_error("decryption failed: bad padding");
    }
    out.resize(blocks - qsizetype(pad));
    return out;
}
