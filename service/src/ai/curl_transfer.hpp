#pragma once

// What every libcurl transfer to a vendor shares: ownership of the handle and header list, the
// check of each address about to be connected to, and the reading of libcurl's failure codes.

#include "ai/libcurl_calls.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ai/http_post.hpp"
#include "ai/network_address.hpp"

namespace tessaro::service::ai {

struct CurlEasyFree {
  void operator()(CURL* curl) const { libcurl().easy_cleanup(curl); }
};
using CurlHandle = std::unique_ptr<CURL, CurlEasyFree>;

// libcurl loaded and set up, once per process, then a new handle (null when libcurl cannot be
// loaded or cannot start).
CurlHandle new_curl_handle();

class CurlHeaders {
 public:
  void add(const std::string& line);
  curl_slist* get() const { return m_list.get(); }

 private:
  struct ListFree {
    void operator()(curl_slist* list) const { libcurl().slist_free_all(list); }
  };
  std::unique_ptr<curl_slist, ListFree> m_list;
};

// Judges every address libcurl is about to connect to, after it resolved the name, so a name that
// resolves to a private address (or changes its answer between look-ups) is caught too.
struct AddressGuard {
  bool private_network_allowed = false;
  std::optional<std::pair<std::string, NetworkKind>> refused;  // the first refused address
};

// The result when libcurl cannot start a transfer at all.
HttpPostResult curl_could_not_start();

// What every transfer to a vendor sets on its handle: http and https only, no redirects, no
// signals (transfers run on worker threads), the header list, the time limits, any encoding
// libcurl can decode, `write` fed with `target`, the address guard and the error buffer. The
// guard, headers and buffer must outlive the transfer.
void set_transfer_options(CURL* handle, const std::string& url, const CurlHeaders& headers,
                          std::chrono::milliseconds connect_timeout,
                          std::chrono::milliseconds timeout, curl_write_callback write,
                          void* target, AddressGuard& guard, char* error);

// What curl_easy_perform's `code` means for the caller: the status and `body` of a reply that
// arrived, or how the transfer failed (time-out, unreachable, another failure, told in `error`,
// the handle's error buffer), an address the guard refused before any other cause.
HttpPostResult transfer_result(CURL* handle, CURLcode code, const char* error,
                               const AddressGuard& guard, std::string body);

}  // namespace tessaro::service::ai
