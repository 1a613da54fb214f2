/*
 * Loads or creates the master key file and derives per-purpose keys from it with libsodium. load
 * reads an existing file. load_or_create calls load first; only when that gives nullopt does it
 * write a fresh random key through a temporary file and a no-replace rename. If another process
 * placed its key first, it takes that process's key instead. derive turns the loaded master into a
 * subkey named by an 8-byte context.
 */
#include "core/secrets.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <stdio.h>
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

void ensure_sodium() {
  // sodium_init returns 0 the first time and 1 when libsodium is already set up, so only a
  // negative result is an error. The random and key-derivation calls below need it.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

bool write_all(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    // A signal interrupted the write before any byte went out, so the write is retried. A return
    // of zero counts as failure so the loop cannot spin forever.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Moves `from` to `to` unless `to` exists. Returns 0, or the errno (EEXIST when `to` exists).
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // EINVAL or ENOSYS mean the flag or the call is unsupported here. Any other error, including
  // EEXIST, is final.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without the flag: a hard link fails the same way when `to` exists.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Best effort: if the folder cannot be opened or synced, the caller still succeeds.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::filesystem::path Secrets::key_file(const std::filesystem::path& data_dir) {
  return data_dir / kKeyFileName;
}

std::optional<Secrets> Secrets::load(const std::filesystem::path& data_dir) {
  ensure_sodium();
  const auto file = key_file(data_dir);
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  // A missing file is the only case that means there is no key; any other open error throws.
  if (fd < 0 && errno == ENOENT) return std::nullopt;
  if (fd < 0) throw key_file_error(file, std::strerror(errno));
  SecretKey master{};
  unsigned char buffer[64];
  // The buffer is larger than the key, so any count other than master.size(), shorter or longer,
  // is rejected as damaged.
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (got != static_cast<ssize_t>(master.size())) throw key_file_error(file, "damaged");
  std::memcpy(master.data(), buffer, master.size());
  // Wipes the stack copy; the key itself lives on in `master`.
  sodium_memzero(buffer, sizeof buffer);
  return Secrets(master);
}

Secrets Secrets::load_or_create(const std::filesystem::path& data_dir) {
  if (auto existing = load(data_dir)) return *existing;

  const auto file = key_file(data_dir);
  std::string temp = (data_dir / ".secret.key-XXXXXX").string();
  // mkstemp replaces the XXXXXX in `temp` with a unique name and creates that file exclusively.
  const int fd = ::mkstemp(temp.data());  // 0600, in the same folder so the rename is atomic
  if (fd < 0) throw key_file_error(file, std::string("cannot be written: ") + std::strerror(errno));
  SecretKey master{};
  randombytes_buf(master.data(), master.size());
  // Synced before the rename, so after a crash the final name never points at unwritten data.
  const bool synced = write_all(fd, master.data(), master.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!synced) {
    // errno is saved before unlink can overwrite it.
    const int error = errno;
    ::unlink(temp.c_str());
    throw key_file_error(file, std::string("cannot be written: ") + std::strerror(error));
  }
  const int moved = rename_no_replace(temp, file);
  if (moved != 0) {
    ::unlink(temp.c_str());
    sodium_memzero(master.data(), master.size());
    // Another process on the same folder wrote its key first: use that one.
    if (moved == EEXIST) {
      // If that load finds no file, because it vanished in the meantime, control falls through to
      // the throw with EEXIST.
      if (auto theirs = load(data_dir)) return *theirs;
    }
    throw key_file_error(file, std::string("cannot be written: ") + std::strerror(moved));
  }
  // Syncs the folder so that the new directory entry itself survives a crash.
  sync_folder(data_dir);
  return Secrets(master);
}

SecretKey Secrets::derive(std::string_view context) const {
  // The context must be exactly libsodium's fixed context length; there is no padding and no
  // truncation.
  if (context.size() != crypto_kdf_CONTEXTBYTES) {
    throw std::invalid_argument("key context must be 8 characters");
  }
  SecretKey key{};
  char ctx[crypto_kdf_CONTEXTBYTES];
  std::memcpy(ctx, context.data(), sizeof ctx);
  // The subkey id is always 1, so each purpose key depends only on the context and the master, and
  // the same context always gives the same key.
  crypto_kdf_derive_from_key(key.data(), key.size(), 1, ctx, m_master.data());
  return key;
}

}  // namespace tessaro::service
