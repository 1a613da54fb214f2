#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/crypto.hpp"

namespace tessaro::service::account {

inline constexpr int64_t kSessionLifetimeSeconds = 30 * 24 * 60 * 60;

// 256 random bits, URL-safe text. Only its hash is ever stored.
inline std::string new_session_token() {
  return random_token(32);
}

// The stored form of a token. A plain hash is enough: tokens carry full entropy.
inline std::string session_token_hash(std::string_view token) {
  return sha256_hex(token);
}

}  // namespace tessaro::service::account
