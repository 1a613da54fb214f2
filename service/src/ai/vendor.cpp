/*
 * Builds vendor addresses and host names, and turns VendorError values into Chinese messages.
 * vendor_url trims the configured base, falls back to kDefaultVendorBase and then appends the
 * path. describe picks a message for each error kind, adding the host, status and detail where
 * they are set.
 */
#include "ai/vendor.hpp"

#include "ai/reasoning_split.hpp"

namespace tessaro::service::ai {

std::string vendor_url(const VendorEndpoint& endpoint, const std::string& path) {
  std::string base = trim(endpoint.base_url);
  if (base.empty()) base = kDefaultVendorBase;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // A base copied together with the endpoint's own path still works.
  for (const char* suffix : {"/chat/completions", "/embeddings"}) {
    const std::string_view tail(suffix);
    if (base.size() > tail.size() &&
        base.compare(base.size() - tail.size(), tail.size(), tail) == 0) {
      base.resize(base.size() - tail.size());
      break;
    }
  }
  return base + path;
}

std::string url_host(const std::string& url) {
  size_t start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  const size_t end = url.find_first_of("/?#", start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool is_header_safe(std::string_view value) {
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    // Rejects C0 controls (tab, CR and LF among them) and DEL; bytes from 0x80 up pass, so UTF-8
    // text is allowed.
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

std::string describe(const VendorError& error) {
  const std::string where = error.host.empty() ? "模型服务商" : "模型服务商（" + error.host + "）";
  switch (error.kind) {
    case VendorError::Kind::key_refused:
      return where + "拒绝了 API 密钥（HTTP " + std::to_string(error.http_status) +
             "），请在模型配置页面检查服务商的密钥" +
             (error.detail.empty() ? std::string() : "：" + error.detail);
    case VendorError::Kind::timed_out:
      return where + "响应超时，请稍后重试";
    case VendorError::Kind::unreachable:
      return "无法连接" + where + "，请检查网络和服务商地址" +
             (error.detail.empty() ? std::string() : "（" + error.detail + "）");
    case VendorError::Kind::bad_reply:
      return where + "的回复无法识别" +
             (error.detail.empty() ? std::string() : "：" + error.detail);
    case VendorError::Kind::too_slow:
      return where + "的回复传输过慢，已中断，请稍后重试";
    case VendorError::Kind::address_refused:
      return where + "的地址" + error.detail +
             "，本服务不允许连接本机或内网地址；如需使用本机或内网的模型服务，请服务管理员以 "
             "--allow-private-vendors 启动服务";
    case VendorError::Kind::bad_header:
      return "提供商的 API Key、组织或项目中含有控制字符（如换行），请在模型配置页面重新填写";
    case VendorError::Kind::busy:
    case VendorError::Kind::not_openai_api:
      return error.detail;
    case VendorError::Kind::vendor_error:
      break;
  }
  // vendor_error leaves the switch to get this generic text; the status is added only when it is
  // positive.
  std::string text = where + "返回错误";
  if (error.http_status > 0) text += "（HTTP " + std::to_string(error.http_status) + "）";
  if (!error.detail.empty()) text += "：" + error.detail;
  return text;
}

}  // namespace tessaro::service::ai
