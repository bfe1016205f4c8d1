// Values encrypted one after another, across many refills of the drawn-ahead
// random bytes, each under its own IV, and each readable by plain
// AES-256-CBC under the key.
#include "core/db/box_cipher.h"
#include "support/test_main.h"

#include <QSet>
#include <QTest>

#include <openssl/evp.h>

namespace tst_box_cipher {

namespace {

// Checks BoxCipher against OpenSSL in two directions, with one key shared by both sides. In one
// test BoxCipher encrypts and plainDecrypt has to recover the value; in the other sealUnpadded
// builds ciphertext with hand-written padding, and both decryptors have to accept or refuse it
// alike. Sealed data here is a 16-byte IV followed by the ciphertext. Failure is a null QByteArray
// from plainDecrypt and an exception from BoxCipher, so a null expected value selects the throwing
// branch.
const QByteArray kKey(32, '\x5a');

// AES-256-CBC with PKCS#7 padding, straight from OpenSSL.
QByteArray plainDecrypt(const QByteArray& ivAndCiphertext) {
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    // The update call may write up to one block more than its input, and the 16 IV bytes counted
    // in this size leave that room.
    QByteArray out(ivAndCiphertext.size(), Qt::Uninitialized);
    int n = 0, tail = 0;
    const auto *in = reinterpret_cast<const unsigned char *>(ivAndCiphertext.constData());
    // The order matters: n is the offset where the final call writes. That call also checks the
    // padding, and it fails on an empty or partial last block.
    const bool ok =
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char *>(kKey.constData()), in) == 1 &&
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &n, in + 16,
                          int(ivAndCiphertext.size() - 16)) == 1 &&
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + n, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok ? out.left(n + tail) : QByteArray();
}

// IV and AES-256-CBC ciphertext of whole blocks, without padding added: the
// blocks' last bytes are whatever the test wrote there.
QByteArray sealUnpadded(const QByteArray& blocks) {
    const QByteArray iv(16, '\x21');
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    QByteArray out(blocks.size(), Qt::Uninitialized);
    int n = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                       reinterpret_cast<const unsigned char *>(kKey.constData()),
                       reinterpret_cast<const unsigned char *>(iv.constData()));
    // With padding off, the last byte of the blocks stays the padding count a decryptor will read.
    // The input must be a multiple of 16 bytes, as no final call follows to flush a remainder.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &n,
                      reinterpret_cast<const unsigned char *>(blocks.constData()),
                      int(blocks.size()));
    EVP_CIPHER_CTX_free(ctx);
    return iv + out.left(n);
}

}  // namespace

class TestBoxCipher : public QObject {
    Q_OBJECT

  private slots:
    void everyValueHasItsOwnIvAndReadsAsPlainCbc();
    void paddingDecidesWhatDecrypts_data();
    void paddingDecidesWhatDecrypts();
};

void TestBoxCipher::everyValueHasItsOwnIvAndReadsAsPlainCbc() {
    BoxCipher cipher(kKey);
    QSet<QByteArray> ivs;
    for (int i = 0; i < 2000; ++i) {
        // Lengths run from 1 to 160 bytes and include whole blocks: i = 15 gives "15" sixteen
        // times, 32 bytes.
        const QByteArray value = QByteArray::number(i).repeated(1 + i % 40);
        const QByteArray sealed = cipher.encrypt(value.constData(), value.size());
        // Padding always adds at least one byte, so 32 bytes become 32 / 16 + 1 = 3 blocks, 48
        // bytes after the IV.
        QCOMPARE(sealed.size(), BoxCipher::kIvSize + (value.size() / 16 + 1) * 16);
        const QByteArray iv = sealed.left(BoxCipher::kIvSize);
        QVERIFY2(!ivs.contains(iv), "an IV came out twice");
        QVERIFY(iv != QByteArray(BoxCipher::kIvSize, '\0'));
        ivs.insert(iv);
        QCOMPARE(plainDecrypt(sealed), value);
        QCOMPARE(cipher.decrypt(sealed.constData(), sealed.size()), value);
    }
}

void TestBoxCipher::paddingDecidesWhatDecrypts_data() {
    QTest::addColumn<QByteArray>("sealed");
    QTest::addColumn<QByteArray>("plain");  // null: decrypting must fail
    const QByteArray text(13, 't');
    QTest::newRow("three bytes of padding") << sealUnpadded(text + QByteArray(3, '\x03')) << text;
    QTest::newRow("a whole block of padding")
        << sealUnpadded(QByteArray(16, 'x') + QByteArray(16, '\x10')) << QByteArray(16, 'x');
    QTest::newRow("one byte of padding, two blocks")
        << sealUnpadded(QByteArray(31, 'y') + QByteArray(1, '\x01')) << QByteArray(31, 'y');
    // A valid count lies between 1 and 16, so zero is refused, as is 0x11 (17) in the next row.
    QTest::newRow("padding byte zero")
        << sealUnpadded(QByteArray(15, 'a') + QByteArray(1, '\0')) << QByteArray();
    QTest::newRow("padding longer than a block")
        << sealUnpadded(QByteArray(15, 'a') + QByteArray(1, '\x11')) << QByteArray();
    // The last byte claims four bytes of padding, but the second of those four is 3.
    QTest::newRow("padding bytes that differ")
        << sealUnpadded(QByteArray(12, 'a') + QByteArray("\x04\x03\x04\x04", 4)) << QByteArray();
    // The count of 16 covers the whole last block, where fifteen bytes are 'b'. The block before
    // it is full of 0x10, so a check reading the wrong block would pass.
    QTest::newRow("a padding count over bytes that are not padding")
        << sealUnpadded(QByteArray(16, '\x10') + QByteArray(15, 'b') + QByteArray(1, '\x10'))
        << QByteArray();
    // Even an empty value encrypts to one block, so an IV alone is no valid ciphertext.
    QTest::newRow("only an IV") << QByteArray(16, 'i') << QByteArray();
    QTest::newRow("a block short of whole")
        << sealUnpadded(text + QByteArray(3, '\x03')).left(16 + 15) << QByteArray();
    QTest::newRow("a block and a half")
        << sealUnpadded(QByteArray(32, 'z')).left(16 + 24) << QByteArray();
}

void TestBoxCipher::paddingDecidesWhatDecrypts() {
    QFETCH(QByteArray, sealed);
    QFETCH(QByteArray, plain);
    BoxCipher cipher(kKey);
    // OpenSSL's own CBC decryption agrees on every case.
    QCOMPARE(plainDecrypt(sealed), plain);
    if (plain.isNull()) {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 cipher.decrypt(sealed.constData(), sealed.size()));
    } else {
        QCOMPARE(cipher.decrypt(sealed.constData(), sealed.size()), plain);
    }
    // A failed value leaves the cipher as it was for the next one.
    const QByteArray next = cipher.encrypt("next", 4);
    QCOMPARE(cipher.decrypt(next.constData(), next.size()), QByteArray("next"));
}

KORVALT_TEST_APPLESS_MAIN(TestBoxCipher)

}  // namespace tst_box_cipher
#include "tst_box_cipher.moc"
