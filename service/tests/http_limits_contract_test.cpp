// The HTTP front-end's limits on what a client sends: a chunked body is counted as it arrives
// and refused past the limit without being held, a request without a length is answered at
// once, and bodies are never read whole for methods that take none.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "service_fixture.hpp"

namespace tessaro::service::testing {
namespace {

using namespace std::chrono_literals;

// A field of /proc/self/status in kilobytes ("VmHWM", "VmRSS").
long status_kb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// A plain TCP connection to the test service, for requests the HTTP client would not send.
class RawConnection {
 public:
  explicit RawConnection(int port) : m_socket(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_connected = ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    // A reply that does not come within this is a failure of the test, not a hang.
    timeval wait{3, 0};
    setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
  }
  ~RawConnection() { ::close(m_socket); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return m_connected; }

  // False once the peer has closed the connection.
  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t sent = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
  }

  // One reply: its status line and headers, then a body of Content-Length bytes. Empty when
  // none came within the receive time-out or the connection closed first.
  std::string reply() {
    while (true) {
      const size_t end = m_buffer.find("\r\n\r\n");
      if (end != std::string::npos) {
        const size_t length = content_length(m_buffer.substr(0, end));
        if (m_buffer.size() >= end + 4 + length) {
          std::string one = m_buffer.substr(0, end + 4 + length);
          m_buffer.erase(0, one.size());
          return one;
        }
      }
      char chunk[4096];
      const ssize_t got = ::recv(m_socket, chunk, sizeof(chunk), 0);
      if (got <= 0) return {};
      m_buffer.append(chunk, static_cast<size_t>(got));
    }
  }

 private:
  static size_t content_length(const std::string& head) {
    const std::string name = "Content-Length: ";
    const size_t at = head.find(name);
    return at == std::string::npos ? 0 : std::stoul(head.substr(at + name.size()));
  }

  int m_socket;
  bool m_connected = false;
  std::string m_buffer;
};

json body_of(const std::string& reply) {
  const size_t end = reply.find("\r\n\r\n");
  if (end == std::string::npos) return nullptr;
  return json::parse(reply.substr(end + 4), nullptr, false);
}

int status_of(const std::string& reply) {
  const json body = body_of(reply);
  return body.is_object() ? body.value("Status", -1) : -1;
}

std::string chunk(std::string_view data) {
  char size[32];
  std::snprintf(size, sizeof(size), "%zx\r\n", data.size());
  return size + std::string(data) + "\r\n";
}

TEST(ChunkedBodies, PastTheLimitIsRefusedBeforeItIsHeld) {
  TestService service;  // 1 MB limit
  RawConnection connection(service.port());
  ASSERT_TRUE(connection.connected());
  // No token: the size is judged before authentication.
  ASSERT_TRUE(
      connection.send("POST /api/vip/update_nickname HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                      "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"));
  // 256 MB offered in 64 KB chunks; the service hangs up long before the end.
  const long peak_before = status_kb("VmHWM");
  const std::string piece = chunk(std::string(64 * 1024, ' '));
  std::string reply;
  std::thread reader([&] { reply = connection.reply(); });
  size_t offered = 0;
  while (offered < 256u * 1024 * 1024 && connection.send(piece)) offered += 64 * 1024;
  reader.join();
  const long grown_kb = status_kb("VmHWM") - peak_before;

  EXPECT_LT(offered, 64u * 1024 * 1024) << "the upload should be cut off near the limit";
  EXPECT_LT(grown_kb, 16 * 1024) << "the process grew by " << grown_kb << " KB";
  const json body = body_of(reply);
  ASSERT_TRUE(body.is_object()) << reply;
  EXPECT_EQ(body.value("Status", 0), 400);
  EXPECT_NE(body.value("Message", "").find("过大"), std::string::npos) << reply;
  EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;
  EXPECT_EQ(service.post_raw("/api/health", "{}").status(), 200) << "still serving";
}

TEST(ChunkedBodies, WithinTheLimitAreReadWhole) {
  TestService service;
  const std::string token = service.sign_in("13700000041");
  httplib::Client client("127.0.0.1", service.port());
  const std::string body = json{{"newNickname", "分块"}}.dump();
  // Without a known length the client sends the body chunked, in pieces of a few bytes.
  auto result = client.Post(
      "/api/vip/update_nickname", {{"Authorization", "Bearer " + token}},
      [&body](size_t offset, httplib::DataSink& sink) {
        if (offset >= body.size()) {
          sink.done();
          return true;
        }
        return sink.write(body.data() + offset, std::min<size_t>(3, body.size() - offset));
      },
      "application/json");
  ASSERT_TRUE(result);
  EXPECT_EQ(json::parse(result->body).value("Status", 0), 200) << result->body;
  const Reply profile = service.post("/api/vip/user_profile", json::object(), token);
  EXPECT_EQ(profile.body["UserProfile"].value("nickname", ""), "分块");
}

TEST(RequestLengths, AreJudgedWithoutWaitingForTheBody) {
  TestService service;  // 1 MB limit
  struct Case {
    const char* name;
    std::string head;
    const char* message_part;
  } cases[] = {
      // HTTP/1.1: without a length or chunks a request has no body, so it is answered at once
      // and the connection stays usable.
      {"no length", "POST /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "ok"},
      // A declared length over the limit is refused before a byte of the body is read.
      {"length over the limit",
       "POST /api/vip/update_nickname HTTP/1.1\r\nHost: 127.0.0.1\r\n"
       "Content-Length: 1073741824\r\n\r\n",
       "过大"},
      // A chunked body on a method that takes none is not read.
      {"chunked GET",
       "GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n",
       "请求格式错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection connection(service.port());
    ASSERT_TRUE(connection.connected());
    ASSERT_TRUE(connection.send(c.head));
    // The connection stays open: a reply now cannot be waiting for the client to hang up.
    const std::string reply = connection.reply();
    const json body = body_of(reply);
    ASSERT_TRUE(body.is_object()) << "no reply within the receive time-out: " << reply;
    EXPECT_NE(body.value("Message", "").find(c.message_part), std::string::npos) << reply;
  }

  // Nothing of the next request is taken for the body of one without a length.
  RawConnection kept(service.port());
  ASSERT_TRUE(kept.send("POST /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  EXPECT_EQ(status_of(kept.reply()), 200);
  ASSERT_TRUE(
      kept.send("POST /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n"
                "\r\n{}"));
  EXPECT_EQ(status_of(kept.reply()), 200) << "the second request on it";
}

}  // namespace
}  // namespace tessaro::service::testing
