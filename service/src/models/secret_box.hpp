#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/crypto.hpp"

namespace tessaro::service::models {

// The purpose name under which provider credentials' key is derived from the master key.
inline constexpr std::string_view kProviderKeyPurpose = "provider";

// Seals provider credentials for the database with libsodium's secretbox (XSalsa20-Poly1305,
// a fresh random nonce per value) under the key derived for providers.
class SecretBox {
 public:
  explicit SecretBox(const SecretKey& key) : m_key(key) {}

  // "" stays "" (nothing to hide); anything else becomes "v1:" + base64(nonce || box).
  std::string seal(std::string_view plain) const;
  // The plain text, or nullopt when the value was not sealed with this key or was altered.
  std::optional<std::string> open(std::string_view sealed) const;

 private:
  SecretKey m_key;
};

}  // namespace tessaro::service::models
