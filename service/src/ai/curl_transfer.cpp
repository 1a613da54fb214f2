/*
 * Wraps libcurl's easy interface for vendor transfers. new_curl_handle gives an owned handle,
 * set_transfer_options configures it, and after curl_easy_perform, transfer_result turns the
 * outcome into an HttpPostResult. The AddressGuard passed to set_transfer_options is the state
 * they share: open_socket, which libcurl calls for each connection, records the first refused
 * address in it, and transfer_result reads it afterwards. curl_could_not_start covers the case
 * where no handle could be made.
 */
#include "ai/curl_transfer.hpp"

#include <sys/socket.h>

#include <string>

namespace tessaro::service::ai {
namespace {

// libcurl's open-socket callback, with the AddressGuard as `target`. Returning CURL_SOCKET_BAD
// makes libcurl count that address as a failed connection. Only sockets for outgoing connections
// (CURLSOCKTYPE_IPCXN) are judged; every other purpose passes unchecked.
curl_socket_t open_socket(void* target, curlsocktype purpose, curl_sockaddr* address) {
  auto* guard = static_cast<AddressGuard*>(target);
  const auto* socket_address = &address->addr;
  if (purpose == CURLSOCKTYPE_IPCXN && !guard->private_network_allowed) {
    // An address that cannot be classified (nullopt) is refused too, and it is recorded as
    // multicast_or_reserved.
    const auto kind = classify_socket_address(socket_address, address->addrlen);
    if (kind != NetworkKind::public_internet) {
      // Only the first refusal is kept. If the host has several addresses and all are refused, the
      // result reports the first one.
      if (!guard->refused) {
        guard->refused.emplace(socket_address_text(socket_address, address->addrlen),
                               kind.value_or(NetworkKind::multicast_or_reserved));
      }
      return CURL_SOCKET_BAD;
    }
  }
  // Close-on-exec: a child process started elsewhere in the program must not inherit it.
  return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// Sorts libcurl's failure codes into the caller's categories. A time-out keeps its own kind.
// Failures in name resolution, connecting, the TLS handshake or verification, sending, receiving
// or an empty reply all count as unreachable, and so do an unusable URL or protocol. Every other
// code is failed.
HttpPostResult::Transport transport_failure(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return HttpPostResult::Transport::timed_out;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return HttpPostResult::Transport::unreachable;
    default:
      return HttpPostResult::Transport::failed;
  }
}

}  // namespace

CurlHandle new_curl_handle() {
  const LibcurlCalls* curl = load_libcurl();
  if (curl == nullptr) return nullptr;
  // easy_init can still return null, and the CurlHandle is then empty.
  return CurlHandle(curl->easy_init());
}

void CurlHeaders::add(const std::string& line) {
  // slist_append returns the list's head, or null on failure. On null the old list stays as it was
  // and the line is silently dropped.
  curl_slist* grown = libcurl().slist_append(m_list.get(), line.c_str());
  if (grown != nullptr) {
    // The old pointer is released, not freed, because the grown list contains its nodes (and may
    // be the same head). Freeing it would free the new list too.
    m_list.release();
    m_list.reset(grown);
  }
}

HttpPostResult curl_could_not_start() {
  HttpPostResult result;
  result.transport = HttpPostResult::Transport::failed;
  result.transport_detail = "libcurl could not start";
  // Asks load_libcurl again, this time for its reason. When libcurl loaded but the handle could
  // not be made, there is no reason and the detail stays bare.
  if (std::string why; load_libcurl(&why) == nullptr) result.transport_detail += ": " + why;
  return result;
}

void set_transfer_options(CURL* handle, const std::string& url, const CurlHeaders& headers,
                          std::chrono::milliseconds connect_timeout,
                          std::chrono::milliseconds timeout, curl_write_callback write,
                          void* target, AddressGuard& guard, char* error) {
  const LibcurlCalls& curl = libcurl();
  curl.easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl.easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect reply comes back as an ordinary status, so headers are only ever sent to `url`.
  curl.easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl.easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl.easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_timeout.count()));
  curl.easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  // An empty string makes libcurl offer every encoding it supports and decode the body before
  // `write` sees it.
  curl.easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
  curl.easy_setopt(handle, CURLOPT_WRITEFUNCTION, write);
  curl.easy_setopt(handle, CURLOPT_WRITEDATA, target);
  curl.easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, open_socket);
  // The guard becomes open_socket's `target`, so it must live until curl_easy_perform returns.
  curl.easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &guard);
  curl.easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
}

HttpPostResult transfer_result(CURL* handle, CURLcode code, const char* error,
                               const AddressGuard& guard, std::string body) {
  HttpPostResult result;
  if (code == CURLE_OK) {
    // transport stays ok for any HTTP status, 4xx and 5xx included; the caller judges `status`.
    libcurl().easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.status);
    result.body = std::move(body);
    return result;
  }
  result.transport = transport_failure(code);
  // libcurl's error buffer is preferred when it holds text. This relies on the buffer's first byte
  // being zero before the transfer; otherwise the generic text for `code` is used.
  result.transport_detail = error[0] != '\0' ? error : libcurl().easy_strerror(code);
  // A recorded refusal overrides whatever category the code was sorted into, while
  // transport_detail keeps libcurl's text.
  if (guard.refused) {
    result.transport = HttpPostResult::Transport::address_refused;
    result.refused_address = guard.refused->first;
    result.refused_kind = guard.refused->second;
  }
  return result;
}

}  // namespace tessaro::service::ai
