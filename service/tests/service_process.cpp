/*
 * Runs the service program as a forked child and drives it over HTTP from the test process. The
 * constructor sends the child's standard output and error into a file beside the data folder, then
 * polls that file until the listening line names the port. That same file later holds the sign-in
 * codes that last_code reads. post, solved_captcha and sign_in each use a fresh httplib client on
 * the port. The destructor sends SIGTERM and reaps the child while a pid is still held.
 */
#include "service_process.hpp"

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "account/captcha.hpp"

namespace tessaro::service::testing {
namespace {

using nlohmann::json;

// A file that does not exist yet reads as empty text, so the start-up poll simply tries again.
std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ServiceProcess::ServiceProcess(const std::string& program, const std::filesystem::path& data,
                               const std::string& database)
    : m_output(data.parent_path() / (data.filename().string() + ".stderr")) {
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  // In the child, every failure ends with _exit(127), so the forked copy never goes back into the
  // test's code or runs its exit handlers. The parent sees this as an early exit.
  if (child == 0) {
    // O_TRUNC drops an earlier run's text, so an old listening line or code cannot be matched.
    const int fd = ::open(m_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) ::_exit(127);
    ::dup2(fd, STDERR_FILENO);
    ::dup2(fd, STDOUT_FILENO);
    if (database.empty()) {
      ::execl(program.c_str(), program.c_str(), "--listen", "127.0.0.1:0", "--data", data.c_str(),
              static_cast<char*>(nullptr));
    } else {
      ::execl(program.c_str(), program.c_str(), "--listen", "127.0.0.1:0", "--data", data.c_str(),
              "--database", database.c_str(), static_cast<char*>(nullptr));
    }
    ::_exit(127);
  }
  m_pid = child;
  // The program is told to listen on port 0, so the port it reports in its log is the only way to
  // learn it.
  const std::regex listening(R"(listening on http://127\.0\.0\.1:(\d+))");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::smatch found;
    const std::string text = read_file(m_output);
    if (std::regex_search(text, found, listening)) {
      m_port = std::stoi(found[1]);
      return;
    }
    int status = 0;
    // WNOHANG checks whether the child has ended without blocking. A child that has exited is
    // reaped here and its output goes into the exception.
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      throw std::runtime_error("the service ended at start: " + text);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The destructor does not run for a constructor that throws: end the child here.
  ::kill(m_pid, SIGTERM);
  int status = 0;
  ::waitpid(m_pid, &status, 0);
  m_pid = -1;
  throw std::runtime_error("the service did not start in time: " + read_file(m_output));
}

ServiceProcess::~ServiceProcess() {
  // A pid of -1 means the child was already reaped, or never became the tracked process.
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGTERM);
  int status = 0;
  ::waitpid(m_pid, &status, 0);
}

json ServiceProcess::post(const std::string& path, const json& body,
                          const std::string& token) const {
  httplib::Client client("127.0.0.1", m_port);
  // The 30 s read timeout lets slow requests under load finish rather than fail.
  client.set_read_timeout(std::chrono::seconds(30));
  httplib::Headers headers;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  const auto result = client.Post(path, headers, body.dump(), "application/json");
  if (!result) {
    // A request that got no reply becomes an envelope with Status 0, which status_of reports as
    // not 200.
    return {{"Status", 0}, {"Message", path + ": " + httplib::to_string(result.error())}};
  }
  // A body that is not JSON parses as a discarded value; status_of reads it as 0.
  return json::parse(result->body, nullptr, false);
}

std::optional<std::string> ServiceProcess::last_code(const std::string& phone) const {
  // Every match in the output is walked and the last one kept, so the newest code wins. For
  // example, with two logged codes for one phone, the second code's digits are returned.
  const std::regex line("sms code for " + phone + ": (\\d+)");
  std::optional<std::string> code;
  const std::string text = read_file(m_output);
  for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) {
    code = (*it)[1];
  }
  return code;
}

json ServiceProcess::solved_captcha() const {
  const json issued = post("/api/vip/captcha/challenge", json::object());
  const std::string challenge = issued.value("challenge", "");
  const int bits = issued.value("bits", 0);
  for (uint64_t n = 0;; ++n) {
    if (account::meets_difficulty(challenge, std::to_string(n), bits)) {
      return {{"challenge", challenge}, {"solution", std::to_string(n)}};
    }
  }
}

// Throws at the first refused step and puts the refusing reply in the message.
std::string ServiceProcess::sign_in(const std::string& phone) const {
  const json sent =
      post("/api/vip/send_login_sms", {{"tel", phone}, {"validate_info", solved_captcha()}});
  if (status_of(sent) != 200) throw std::runtime_error("no sign-in code: " + sent.dump());
  const auto code = last_code(phone);
  if (!code) throw std::runtime_error("the service logged no code for " + phone);
  const json login = post("/api/vip/login", {{"tel", phone}, {"code", *code}, {"deviceid", "d"}});
  const std::string token = login.is_object() ? login.value("token", "") : "";
  if (status_of(login) != 200 || token.empty()) {
    throw std::runtime_error("sign-in refused: " + login.dump());
  }
  return token;
}

int status_of(const json& reply) {
  return reply.is_object() ? reply.value("Status", 0) : 0;
}

// The data folder is limited to its owner before the key is copied. copy_file with default options
// fails if data already has a secret.key.
void share_key_file(const std::filesystem::path& first_data, const std::filesystem::path& data) {
  std::filesystem::create_directories(data);
  std::filesystem::permissions(data, std::filesystem::perms::owner_all);
  std::filesystem::copy_file(first_data / "secret.key", data / "secret.key");
}

}  // namespace tessaro::service::testing
