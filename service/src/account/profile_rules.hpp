#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaro::service::account {

// Each returns the Chinese reason a value is refused, or nullopt when it is acceptable.
std::optional<std::string> nickname_problem(std::string_view nickname);
std::optional<std::string> email_problem(std::string_view email);    // empty clears the address
std::optional<std::string> avatar_problem(std::string_view avatar);  // empty removes the picture

}  // namespace tessaro::service::account
