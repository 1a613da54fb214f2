/*
 * Converts float vectors to and from hex text of their in-memory bytes with libsodium, so the text
 * follows the machine's float byte order.
 */
#include "ai/vector_text.hpp"

#include <sodium.h>

namespace tessaro::service::ai {

std::string hex_of(const std::vector<float>& vector) {
  const size_t bytes = vector.size() * sizeof(float);
  // Adds one byte for the terminator that sodium_bin2hex writes; pop_back removes it.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(vector.data()),
                 bytes);
  hex.pop_back();
  return hex;
}

std::vector<float> vector_of(const std::string& hex) {
  std::vector<float> vector(hex.size() / 2 / sizeof(float));
  size_t length = 0;
  if (sodium_hex2bin(reinterpret_cast<unsigned char*>(vector.data()), vector.size() * sizeof(float),
                     hex.data(), hex.size(), nullptr, &length, nullptr) != 0) {
    return {};
  }
  vector.resize(length / sizeof(float));
  return vector;
}

}  // namespace tessaro::service::ai
