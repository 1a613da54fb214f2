#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaro::service {

using SecretKey = std::array<unsigned char, 32>;

// Thin wrappers over libsodium; every function initialises it on first use.
std::string sha256_hex(std::string_view data);
std::string hmac_sha256_hex(const SecretKey& key, std::string_view data);
// Compares in time that depends only on the lengths, never on where the texts differ.
bool equal_constant_time(std::string_view a, std::string_view b);
// `bytes` random bytes as URL-safe base64 without padding.
std::string random_token(size_t bytes);
std::string random_hex(size_t bytes);
// Uniform in [0, upper).
uint32_t random_below(uint32_t upper);

}  // namespace tessaro::service
