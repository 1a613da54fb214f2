/*
 * Serves requests for one custom scheme of the web context. WebKit calls on_request for each
 * request, and the request is wrapped in a GtkSchemeRequest. The wrapper copies the method, path,
 * query, lower-cased headers and body up front and reaches the host handler as a shared pointer,
 * so the host may answer at once or later. respond() builds a WebKit response from either a file
 * descriptor or an in-memory body. A request dropped unanswered is finished with a cancellation
 * error when its last reference goes.
 */
#include "scheme_handler.hpp"

#include <gio/gunixinputstream.h>

#include <algorithm>
#include <cctype>

namespace tessaro::platform::gtk {
namespace {

// Lower-cases ASCII only; each byte goes through unsigned char because std::tolower is undefined
// for negative values.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Reads until end of stream or an error and keeps what was read so far; a null stream gives an
// empty body.
std::string read_all(GInputStream* stream) {
  std::string out;
  if (stream == nullptr) return out;
  char buffer[64 * 1024];
  for (;;) {
    gssize got = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (got <= 0) break;
    out.append(buffer, static_cast<size_t>(got));
  }
  return out;
}

class GtkSchemeRequest final : public SchemeRequest {
 public:
  // Takes its own reference, so the WebKit request lives as long as this object, which may outlive
  // the signal callback.
  explicit GtkSchemeRequest(WebKitURISchemeRequest* request)
      : m_request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    // A request that reports no method is treated as GET.
    m_method = method ? method : "GET";

    // G_URI_FLAGS_ENCODED keeps percent-escapes in the path and query as they were sent; an
    // address that does not parse leaves both empty.
    if (GUri* uri =
            g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr)) {
      m_path = g_uri_get_path(uri);
      if (const char* query = g_uri_get_query(uri)) m_query = query;
      g_uri_unref(uri);
    }

    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
      SoupMessageHeadersIter iter;
      soup_message_headers_iter_init(&iter, headers);
      const char* name = nullptr;
      const char* value = nullptr;
      while (soup_message_headers_iter_next(&iter, &name, &value)) {
        std::string key = lower(name);
        // Names are keyed lower-cased, and a repeated header joins its values: two Accept headers
        // "a" and "b" become "a, b".
        auto [it, inserted] = m_headers.emplace(key, value);
        if (!inserted) it->second += std::string(", ") + value;
      }
    }

    // The body of a request to a custom scheme is already in memory, so reading it here is quick.
    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    m_body = read_all(body);
    if (body) g_object_unref(body);
  }

  // Makes sure every request is finished, so none is left open when the host drops it without
  // answering.
  ~GtkSchemeRequest() override {
    if (!m_answered) {
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "no answer");
      webkit_uri_scheme_request_finish_error(m_request, error);
      g_error_free(error);
    }
    g_object_unref(m_request);
  }

  const std::string& method() const override { return m_method; }
  const std::string& path() const override { return m_path; }
  const std::string& query() const override { return m_query; }
  const std::map<std::string, std::string>& headers() const override { return m_headers; }
  const std::string& body() const override { return m_body; }

  void respond(Response response) override {
    // Only the first answer counts; later calls are ignored.
    if (m_answered) return;
    m_answered = true;

    GInputStream* stream = nullptr;
    gint64 length = -1;
    if (response.stream_fd >= 0) {
      // TRUE makes the stream close the descriptor, so stream_fd belongs to the stream from here;
      // the length stays -1, which means unknown.
      stream = g_unix_input_stream_new(response.stream_fd, TRUE);
    } else {
      length = static_cast<gint64>(response.body.size());
      // The body moves to the heap without a copy and is deleted by the GBytes free function once
      // nothing reads it any more.
      auto* body = new std::string(std::move(response.body));
      GBytes* bytes = g_bytes_new_with_free_func(
          body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); },
          body);
      stream = g_memory_input_stream_new_from_bytes(bytes);
      g_bytes_unref(bytes);
    }

    WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, length);
    webkit_uri_scheme_response_set_status(answer, response.status, nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.headers) {
      // fetch() only sees a content type that is also present as a header.
      if (lower(name) == "content-type") {
        // The MIME type is the value up to the first semicolon: "text/html; charset=utf-8" gives
        // "text/html", while the full value still goes into the headers.
        std::string mime = value.substr(0, value.find(';'));
        webkit_uri_scheme_response_set_content_type(answer, mime.c_str());
      }
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(answer, headers);
    webkit_uri_scheme_request_finish_with_response(m_request, answer);
    g_object_unref(answer);
    g_object_unref(stream);
  }

 private:
  WebKitURISchemeRequest* m_request;
  std::string m_method;
  std::string m_path;
  std::string m_query;
  std::map<std::string, std::string> m_headers;
  std::string m_body;
  bool m_answered = false;
};

}  // namespace

GtkSchemeHandler::GtkSchemeHandler(WebKitWebContext* context, const std::string& scheme,
                                   SchemeHandler handler)
    : m_handler(std::move(handler)) {
  // this is the callback's data and no destroy notify is given, so this handler must outlive the
  // context's use of the scheme.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &GtkSchemeHandler::on_request,
                                         this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void GtkSchemeHandler::on_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* handler = static_cast<GtkSchemeHandler*>(self);
  // Each call makes a fresh shared request; the host keeps it alive for as long as it needs it.
  handler->m_handler(std::make_shared<GtkSchemeRequest>(request));
}

}  // namespace tessaro::platform::gtk
