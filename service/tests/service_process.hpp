#pragma once

// A real `tessaro-service` program run as a child process on a loopback port, for the tests and
// benchmarks that need whole processes (several of them on one database, as behind a load
// balancer). Its standard error and output are kept in a file beside its data folder, where the
// console sender writes each sign-in code.

#include <sys/types.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tessaro::service::testing {

class ServiceProcess {
 public:
  // Starts `program` on `data`, with its records in the PostgreSQL database at `database`, or in
  // SQLite in `data` when it is empty. Returns once the process listens; throws
  // std::runtime_error with its output when it ends first or does not listen within 30 s.
  ServiceProcess(const std::string& program, const std::filesystem::path& data,
                 const std::string& database = {});
  // Ends the process (SIGTERM) and waits for it.
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  int port() const { return m_port; }

  // One POST with a JSON body on a new connection. A call that gets no reply answers
  // {"Status": 0, "Message": what failed}, so callers see the failure in the reply they check.
  nlohmann::json post(const std::string& path, const nlohmann::json& body,
                      const std::string& token = {}) const;

  // The newest sign-in code this process sent to `phone` (its console sender logs each).
  std::optional<std::string> last_code(const std::string& phone) const;

  // A fresh captcha challenge of this process with a solution that meets its difficulty.
  nlohmann::json solved_captcha() const;

  // Signs `phone` in through the captcha, code and login calls; returns the session token.
  // Throws std::runtime_error with the refusing reply when a step fails.
  std::string sign_in(const std::string& phone) const;

 private:
  std::filesystem::path m_output;
  pid_t m_pid = -1;
  int m_port = 0;
};

// The envelope's Status of a reply; 0 when the reply is not an object.
int status_of(const nlohmann::json& reply);

// Makes `data` ready for another process on the same database as the process that made
// `first_data`: every process on one database needs the same key file.
void share_key_file(const std::filesystem::path& first_data, const std::filesystem::path& data);

}  // namespace tessaro::service::testing
