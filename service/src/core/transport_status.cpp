/*
 * Chooses the HTTP status for a reply. Only the three paths in kPaths carry a failing Status on
 * the wire, and refusal wraps a failure in an envelope with that status.
 */
#include "core/transport_status.hpp"

#include <array>

#include "core/reply.hpp"
#include "tessaro/service/refusal.hpp"

namespace tessaro::service {
namespace {

bool judged_by_http_status(std::string_view path) {
  static constexpr std::array<std::string_view, 3> kPaths{
      "/api/vip/send_login_sms",
      "/api/vip/login",
      "/api/ai/copilot",
  };
  for (std::string_view judged : kPaths) {
    if (path == judged) return true;
  }
  return false;
}

}  // namespace

int transport_status(std::string_view path, int status) {
  if (status == 200 || !judged_by_http_status(path)) return 200;
  // For example, Status 404 on /api/vip/login goes out as 404, while a Status such as 302 becomes
  // 500.
  return status >= 400 && status <= 599 ? status : 500;
}

Response refusal(std::string_view path, int status, std::string message) {
  return envelope(Reply::fail(status, std::move(message)), transport_status(path, status));
}

}  // namespace tessaro::service
