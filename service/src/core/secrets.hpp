#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/crypto.hpp"

namespace tessaro::service {

// The service's master key, kept in the data folder's key file (mode 0600, created on first
// start). Each purpose derives its own key from it, so one leaked purpose key exposes no other.
class Secrets {
 public:
  static std::filesystem::path key_file(const std::filesystem::path& data_dir);

  // The key of the folder's key file; nullopt when there is none. Throws std::runtime_error
  // when it cannot be read or is damaged.
  static std::optional<Secrets> load(const std::filesystem::path& data_dir);

  // The key of the folder's key file, written first when there is none: to a temporary file,
  // synced, then renamed into place without replacing, so a crash never leaves a partial key
  // and two processes starting on one folder end with the same key. Throws std::runtime_error.
  static Secrets load_or_create(const std::filesystem::path& data_dir);

  // `context` names the purpose in exactly 8 characters ("captcha_", "smscode_", "provider").
  SecretKey derive(std::string_view context) const;

 private:
  explicit Secrets(const SecretKey& master) : m_master(master) {}
  SecretKey m_master;
};

}  // namespace tessaro::service
