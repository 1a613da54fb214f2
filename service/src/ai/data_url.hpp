#pragma once

// `data:` URLs as the composer builds them for attachments ("data:image/png;base64,…").

#include <optional>
#include <string>
#include <string_view>

namespace tessaro::service::ai {

struct DataUrl {
  std::string mime_type;  // lower case, parameters dropped ("application/pdf")
  std::string_view base64;
};

// nullopt unless `url` is a base64 data URL.
std::optional<DataUrl> parse_data_url(std::string_view url);

// Standard base64 (padding optional, white space ignored); nullopt when it is not base64.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace tessaro::service::ai
