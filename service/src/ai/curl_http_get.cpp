/*
 * Performs a GET through the shared libcurl transfer helpers, collecting the body into an Exchange
 * whose size cap and address guard the callbacks consult, and returns the transfer's outcome as an
 * HttpGetResult.
 */
#include <string>

#include "ai/curl_transfer.hpp"
#include "ai/http_get.hpp"

namespace tessaro::service::ai {
namespace {

struct Exchange {
  AddressGuard guard;
  size_t max_bytes = 0;
  bool too_large = false;
  std::string body;
};

size_t collect(char* data, size_t size, size_t count, void* target) {
  auto* exchange = static_cast<Exchange*>(target);
  const size_t bytes = size * count;
  // Returning fewer bytes than given makes libcurl fail the transfer, so a body that would pass
  // max_bytes stops it; with max_bytes 0 any non-empty body does.
  if (exchange->body.size() + bytes > exchange->max_bytes) {
    exchange->too_large = true;
    return 0;  // aborts the transfer
  }
  exchange->body.append(data, bytes);
  return bytes;
}

}  // namespace

HttpGetResult http_get(const HttpGetRequest& request) {
  Exchange exchange;
  exchange.guard.private_network_allowed = request.private_network_allowed;
  exchange.max_bytes = request.max_reply_bytes;
  const CurlHandle curl = new_curl_handle();
  if (!curl) return curl_could_not_start();
  CurlHeaders headers;
  headers.add("Accept: application/json");
  for (const auto& [name, value] : request.headers) headers.add(name + ": " + value);

  char error[CURL_ERROR_SIZE] = {0};
  CURL* handle = curl.get();
  set_transfer_options(handle, request.url, headers, request.connect_timeout, request.timeout,
                       collect, &exchange, exchange.guard, error);
  libcurl().easy_setopt(handle, CURLOPT_HTTPGET, 1L);

  const CURLcode code = libcurl().easy_perform(handle);
  HttpGetResult result =
      transfer_result(handle, code, error, exchange.guard, std::move(exchange.body));
  // An overlong reply is reported as such unless the address guard refused the connection, whose
  // result stays as transfer_result built it.
  if (exchange.too_large && result.transport != HttpGetResult::Transport::address_refused) {
    result.transport_detail = "reply too large";
  }
  return result;
}

}  // namespace tessaro::service::ai
