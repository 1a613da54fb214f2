/*
 * Wraps libsodium for SHA-256 and HMAC-SHA256 digests as lowercase hex, for length-checked
 * constant-time comparison, and for random values as hex, as URL-safe unpadded base64 or as a
 * bounded integer. Every public function first calls ensure_sodium, so a failed start throws on
 * each call.
 */
#include "core/crypto.hpp"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace tessaro::service {
namespace {

void ensure_sodium() {
  // A function-local static is initialised once, even when threads race, so sodium_init runs a
  // single time and its result is reused.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium could not be initialised");
}

std::string to_hex(const unsigned char* bytes, size_t size) {
  // sodium_bin2hex writes a terminating NUL, so the buffer is two characters per byte plus one,
  // and pop_back removes that NUL.
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

}  // namespace

std::string sha256_hex(std::string_view data) {
  ensure_sodium();
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  return to_hex(digest, sizeof digest);
}

std::string hmac_sha256_hex(const SecretKey& key, std::string_view data) {
  ensure_sodium();
  static_assert(crypto_auth_hmacsha256_KEYBYTES == 32);
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                         key.data());
  return to_hex(mac, sizeof mac);
}

bool equal_constant_time(std::string_view a, std::string_view b) {
  ensure_sodium();
  if (a.size() != b.size()) return false;
  // Two empty texts are equal without any call to sodium_memcmp.
  if (a.empty()) return true;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string random_token(size_t bytes) {
  ensure_sodium();
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  const size_t length = sodium_base64_ENCODED_LEN(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  std::string text(length, '\0');
  sodium_bin2base64(text.data(), text.size(), raw.data(), raw.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  // The encoded length counts a terminating NUL, which is cut off here; for example, 32 random
  // bytes give 43 characters.
  text.resize(text.find('\0'));
  return text;
}

std::string random_hex(size_t bytes) {
  ensure_sodium();
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  return to_hex(raw.data(), raw.size());
}

uint32_t random_below(uint32_t upper) {
  ensure_sodium();
  return randombytes_uniform(upper);
}

}  // namespace tessaro::service
