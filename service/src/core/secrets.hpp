#pragma once

#include <filesystem>
#include <string_view>

#include "core/crypto.hpp"

namespace tessaro::service {

// The service's master key, kept in the data folder's key file (mode 0600, created on first
// start). Each purpose derives its own key from it, so one leaked purpose key exposes no other.
class Secrets {
 public:
  // Throws std::runtime_error when the key file cannot be read or created, or is damaged.
  static Secrets load_or_create(const std::filesystem::path& data_dir);

  // `context` names the purpose in exactly 8 characters ("captcha_", "smscode_", "provider").
  SecretKey derive(std::string_view context) const;

 private:
  explicit Secrets(const SecretKey& master) : m_master(master) {}
  SecretKey m_master;
};

}  // namespace tessaro::service
