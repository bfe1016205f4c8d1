/*
 * Wraps libsodium so that passwords, tokens, codes and file names come out as printable strings,
 * with one hex helper behind tokens and file names, while sha256() returns raw bytes.
 */
#include "crypto.h"

#include <sodium.h>

#include <stdexcept>

namespace crypto {

namespace {

std::string randomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    // sodium_bin2hex also writes a closing NUL, so 16 bytes need 33 characters; dropping the last
    // leaves 32 digits.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char *>(raw.data()),
                   raw.size());
    hex.pop_back();
    sodium_memzero(raw.data(), raw.size());
    return hex;
}

}  // namespace

void init() {
    // A repeated call returns 1, so only a negative result is a failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

std::string hashPassword(std::string_view password, unsigned long long ops, std::size_t mem) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), ops, mem,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return out;
}

bool verifyPassword(const std::string& hash, std::string_view password) {
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string newToken() {
    return randomHex(32);
}

std::string newCode() {
    const std::uint32_t value = randombytes_uniform(1'000'000);
    std::string code = std::to_string(value);
    // The bound is exclusive, so the value has at most six digits and the padding count cannot go
    // below zero: 42 becomes 000042.
    return std::string(6 - code.size(), '0') + code;
}

std::string newFileId() {
    return randomHex(16);
}

std::string sha256(std::string_view data) {
    std::string out(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256(reinterpret_cast<unsigned char *>(out.data()),
                       reinterpret_cast<const unsigned char *>(data.data()), data.size());
    return out;
}

}  // namespace crypto
