/*
 * Implements SecretBox with libsodium. seal writes a random nonce followed by the secretbox
 * ciphertext and MAC, base64-encodes the bytes and adds the version prefix. open undoes each step
 * in reverse and returns nullopt as soon as one fails. Both leave the empty string as it is, and
 * both initialise libsodium before first real use.
 */
#include "models/secret_box.hpp"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace tessaro::service::models {
namespace {

constexpr std::string_view kPrefix = "v1:";
constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL;

// sodium_init runs once, on the first call, through the function-local static. If it failed, every
// later call throws instead of using the library uninitialised.
void ensure_sodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium could not be initialised");
}

}  // namespace

std::string SecretBox::seal(std::string_view plain) const {
  if (plain.empty()) return {};
  ensure_sodium();
  std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                    plain.size());
  unsigned char* nonce = sealed.data();
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                        m_key.data());
  // Example: a 10-byte plain text gives nonce plus MAC plus 10 bytes, 50 in all. Padded base64 of
  // 50 bytes is 68 characters, and the length macro adds one for the terminating zero, so 69 are
  // allocated.
  std::string text(sodium_base64_ENCODED_LEN(sealed.size(), kVariant), '\0');
  sodium_bin2base64(text.data(), text.size(), sealed.data(), sealed.size(), kVariant);
  text.resize(text.size() - 1);  // the encoder's terminating zero
  return std::string(kPrefix) + text;
}

std::optional<std::string> SecretBox::open(std::string_view sealed) const {
  if (sealed.empty()) return std::string();
  if (sealed.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  ensure_sodium();
  const std::string_view text = sealed.substr(kPrefix.size());
  // Decoded bytes are never more than the base64 text, so its length bounds the buffer. The length
  // check below ensures a nonce and a MAC are present before the subtractions.
  std::vector<unsigned char> raw(text.size());
  size_t length = 0;
  if (sodium_base642bin(raw.data(), raw.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        kVariant) != 0 ||
      length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    return std::nullopt;
  }
  const unsigned char* nonce = raw.data();
  const size_t boxed = length - crypto_secretbox_NONCEBYTES;
  std::string plain(boxed - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                 nonce + crypto_secretbox_NONCEBYTES, boxed, nonce,
                                 m_key.data()) != 0) {
    return std::nullopt;
  }
  return plain;
}

}  // namespace tessaro::service::models
