#pragma once

#include <string_view>

namespace tessaro::service::account {

// A mobile number as the sign-in accepts it: exactly 11 ASCII digits.
inline bool is_valid_phone(std::string_view phone) {
  if (phone.size() != 11) return false;
  for (char c : phone) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace tessaro::service::account
