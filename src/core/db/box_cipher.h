#pragma once

#include <QByteArray>

#include <cstdint>
#include <memory>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

// AES-256-CBC with PKCS#7 padding under the 32-byte box key. Every value is
// encrypted under a fresh random IV, which travels in front of its ciphertext.
class BoxCipher {
  public:
    // Throws std::invalid_argument unless the key is exactly 32 bytes.
    explicit BoxCipher(const QByteArray& key);
    ~BoxCipher();
    BoxCipher(const BoxCipher&) = delete;
    BoxCipher& operator=(const BoxCipher&) = delete;

    // CRC-32 of the key's SHA-256 digest: the checksum seed of encrypted boxes,
    // so that frames written under another key fail their checksum.
    [[nodiscard]] std::uint32_t keyCheckValue() const { return m_keyCheck; }

    // IV (16 bytes) followed by the ciphertext.
    [[nodiscard]] QByteArray encrypt(const char *data, qsizetype size) const;
    // Input is IV followed by ciphertext. Throws std::runtime_error when the
    // padding or the length is wrong.
    [[nodiscard]] QByteArray decrypt(const char *data, qsizetype size) const;

    static constexpr int kIvSize = 16;
    static constexpr int kKeySize = 32;

  private:
    unsigned char m_key[kKeySize];
    std::uint32_t m_keyCheck = 0;
    EVP_CIPHER_CTX *m_ctx = nullptr;
    // Both hold the key schedule: encrypting sets only each value's IV, and
    // decrypting runs the blocks back through AES alone (ECB, no padding)
    // and chains them itself. An opening decrypts every value of the store,
    // a first sync encrypts them all.
    EVP_CIPHER_CTX *m_decryptCtx = nullptr;
    // Random bytes drawn ahead for the IVs, each handed out once.
    void nextIv(unsigned char *iv) const;
    mutable unsigned char m_ivPool[4096];
    mutable qsizetype m_ivUsed = sizeof m_ivPool;
};
