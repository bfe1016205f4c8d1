#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Password hashing, tokens and codes, all on libsodium.
namespace crypto {

// Must run once before anything else here.
void init();

// Argon2id in libsodium's self-describing string form.
std::string hashPassword(std::string_view password, unsigned long long ops, std::size_t mem);
bool verifyPassword(const std::string& hash, std::string_view password);

// 32 random bytes as 64 hexadecimal digits: what the client holds.
std::string newToken();
// Six decimal digits, uniformly drawn.
std::string newCode();
// Random hexadecimal name for a stored file.
std::string newFileId();

// SHA-256 as raw bytes: the only form of a token or code that is stored.
std::string sha256(std::string_view data);

}  // namespace crypto
