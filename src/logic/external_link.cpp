#include "external_link.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace tessaro {

bool is_external_link(std::string_view address) {
  static constexpr std::array<std::string_view, 4> kPrefixes = {"http://", "https://",
                                                                "mailto:", "tel:"};
  return std::any_of(kPrefixes.begin(), kPrefixes.end(), [&](std::string_view prefix) {
    if (address.size() <= prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), address.begin(), [](char a, char b) {
      return a == std::tolower(static_cast<unsigned char>(b));
    });
  });
}

}  // namespace tessaro
