// Values encrypted one after another, across many refills of the drawn-ahead
// random bytes, each under its own IV, and each readable by plain
// AES-256-CBC under the key.
#include "core/db/box_cipher.h"
#include "support/test_main.h"

#include <QSet>
#include <QTest>

#include <openssl/evp.h>

namespace {

const QByteArray kKey(32, '\x5a');

// AES-256-CBC with PKCS#7 padding, straight from OpenSSL.
QByteArray plainDecrypt(const QByteArray& ivAndCiphertext) {
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    QByteArray out(ivAndCiphertext.size(), Qt::Uninitialized);
    int n = 0, tail = 0;
    const auto *in = reinterpret_cast<const unsigned char *>(ivAndCiphertext.constData());
    const bool ok =
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char *>(kKey.constData()), in) == 1 &&
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &n, in + 16,
                          int(ivAndCiphertext.size() - 16)) == 1 &&
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + n, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok ? out.left(n + tail) : QByteArray();
}

}  // namespace

class TestBoxCipher : public QObject {
    Q_OBJECT

  private slots:
    void everyValueHasItsOwnIvAndReadsAsPlainCbc();
};

void TestBoxCipher::everyValueHasItsOwnIvAndReadsAsPlainCbc() {
    BoxCipher cipher(kKey);
    QSet<QByteArray> ivs;
    for (int i = 0; i < 2000; ++i) {
        const QByteArray value = QByteArray::number(i).repeated(1 + i % 40);
        const QByteArray sealed = cipher.encrypt(value.constData(), value.size());
        QCOMPARE(sealed.size(), BoxCipher::kIvSize + (value.size() / 16 + 1) * 16);
        const QByteArray iv = sealed.left(BoxCipher::kIvSize);
        QVERIFY2(!ivs.contains(iv), "an IV came out twice");
        QVERIFY(iv != QByteArray(BoxCipher::kIvSize, '\0'));
        ivs.insert(iv);
        QCOMPARE(plainDecrypt(sealed), value);
        QCOMPARE(cipher.decrypt(sealed.constData(), sealed.size()), value);
    }
}

KORVALT_TEST_APPLESS_MAIN(TestBoxCipher)
#include "tst_box_cipher.moc"
