#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaro::service::account {

// Each returns the Chinese reason a value is refused, or nullopt when it is acceptable.
std::optional<std::string> nickname_problem(std::string_view nickname);
std::optional<std::string> email_problem(std::string_view email);  // empty clears the address
// Empty removes the picture; at most 4 MB of data URL or base64 text.
std::optional<std::string> avatar_problem(std::string_view avatar);

// A new account's readable name, from the number's last digits; the nickname stays empty until
// the user picks one.
std::string default_name(std::string_view phone);

}  // namespace tessaro::service::account
