#pragma once

// What the chat family knows of an AI vendor: where it is, how to sign requests to it, and
// the ways a call to it can fail.

#include <chrono>
#include <string>
#include <string_view>

#include "ai/reply_pace.hpp"

namespace tessaro::service::ai {

inline constexpr const char* kDefaultVendorBase = "https://api.openai.com/v1";

// A provider record as the vendor clients need it; the key is already decrypted.
struct VendorEndpoint {
  std::string base_url;  // empty: kDefaultVendorBase
  std::string api_key;
  std::string organization;
  std::string project;
  bool content_array = true;  // false: the vendor only accepts string message content
  // Set from the service's Config: loopback, link-local and private-network addresses may be
  // connected to (a local model server). Judged on the address actually connected to.
  bool private_network_allowed = false;
};

struct VendorTimeouts {
  std::chrono::milliseconds connect{15000};
  std::chrono::milliseconds total{240000};  // below the interface's 300 s request limit
  LowSpeedLimit low_speed;                  // once the reply has begun to arrive
  // When above zero: given up once this long passes without a byte (streamed answers).
  std::chrono::milliseconds idle{0};
};

// VendorError::detail of a timed_out error that the idle time-out ended.
inline constexpr const char* kIdleDetail = "idle";

struct VendorError {
  enum class Kind {
    key_refused,      // 401 or 403 from the vendor
    timed_out,        // no complete answer within the time-out
    unreachable,      // no connection (address, DNS, TLS)
    vendor_error,     // any other error status, with the vendor's own message
    bad_reply,        // 2xx that is not an answer
    too_slow,         // the reply began, then trickled in below the low-speed limit
    address_refused,  // the vendor's address is on a network the service may not reach
    bad_header,       // the key, organization or project holds control characters; not sent
    busy,             // too many vendor calls at once; `detail` says whose
    not_openai_api,   // the address answered a web page or no such path; `detail` says so
  } kind = Kind::vendor_error;
  long http_status = 0;
  std::string detail;  // the vendor's message or the transport's description
  std::string host;    // the vendor's host, for messages
};

// Whether a value can go into a request header as it is: no control characters, which could
// end the header and start another.
bool is_header_safe(std::string_view value);

// The address of `path` ("/chat/completions") under the endpoint's base.
std::string vendor_url(const VendorEndpoint& endpoint, const std::string& path);

// The host part of a URL, for messages ("api.openai.com").
std::string url_host(const std::string& url);

// The error as the user reads it, in Chinese.
std::string describe(const VendorError& error);

}  // namespace tessaro::service::ai
