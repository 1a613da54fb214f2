#include "core/secrets.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace tessaro::service {
namespace {

constexpr const char* kKeyFileName = "secret.key";

std::runtime_error key_file_error(const std::filesystem::path& file, const std::string& what) {
  return std::runtime_error("key file " + file.string() + ": " + what);
}

}  // namespace

Secrets Secrets::load_or_create(const std::filesystem::path& data_dir) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  const auto file = data_dir / kKeyFileName;
  SecretKey master{};

  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    // O_EXCL: two processes starting on one folder must not each write a different key.
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      randombytes_buf(master.data(), master.size());
      const bool written =
          ::write(fd, master.data(), master.size()) == static_cast<ssize_t>(master.size());
      const bool synced = written && ::fsync(fd) == 0;
      ::close(fd);
      if (!synced) {
        ::unlink(file.c_str());
        throw key_file_error(file, "cannot be written");
      }
      return Secrets(master);
    }
    if (errno != EEXIST) throw key_file_error(file, std::strerror(errno));
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) throw key_file_error(file, std::strerror(errno));
  unsigned char buffer[64];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (got != static_cast<ssize_t>(master.size())) throw key_file_error(file, "damaged");
  std::memcpy(master.data(), buffer, master.size());
  sodium_memzero(buffer, sizeof buffer);
  return Secrets(master);
}

SecretKey Secrets::derive(std::string_view context) const {
  if (context.size() != crypto_kdf_CONTEXTBYTES) {
    throw std::invalid_argument("key context must be 8 characters");
  }
  SecretKey key{};
  char ctx[crypto_kdf_CONTEXTBYTES];
  std::memcpy(ctx, context.data(), sizeof ctx);
  crypto_kdf_derive_from_key(key.data(), key.size(), 1, ctx, m_master.data());
  return key;
}

}  // namespace tessaro::service
