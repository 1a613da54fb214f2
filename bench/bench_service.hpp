#pragma once

// What the service benchmarks share: a core on a throw-away data folder, a signed-in token,
// and medians of timed runs.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "account/captcha.hpp"
#include "tessaro/service/core.hpp"

namespace tessaro::bench {

// Keeps the last sign-in code so the benchmark can sign in as a user would.
class KeepingSender final : public service::CodeSender {
 public:
  void send(const std::string&, const std::string& code) override { last = code; }
  std::string last;
};

// A service core on its own folder under the temp directory; `close` removes both.
struct BenchService {
  std::filesystem::path dir;
  std::shared_ptr<KeepingSender> sender;
  std::unique_ptr<service::Service> core;

  void close() {
    core.reset();
    std::filesystem::remove_all(dir);
  }
};

inline BenchService open_bench_service(const std::string& name) {
  BenchService bench;
  bench.dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  bench.sender = std::make_shared<KeepingSender>();
  service::Config config;
  config.data_dir = bench.dir;
  config.code_sender = bench.sender;
  // Easy captchas: solving them is not what is measured.
  config.captcha_difficulty_bits = 4;
  config.log_to_stderr = false;
  config.allow_private_vendors = true;  // the chat benchmark's fake vendor is on loopback
  bench.core = service::Service::open(config);
  return bench;
}

// Signs `phone` in through the captcha, SMS and login paths and returns the token.
inline std::string sign_in(BenchService& bench, const std::string& phone) {
  using nlohmann::json;
  const auto call = [&](const std::string& path, const json& body) {
    return json::parse(bench.core->handle(service::Request{"POST", path, {}, body.dump()}).body);
  };
  const json issued = call("/api/vip/captcha/challenge", json::object());
  const std::string challenge = issued["challenge"];
  std::string solution;
  for (int n = 0; solution.empty(); ++n) {
    if (service::account::meets_difficulty(challenge, std::to_string(n),
                                           issued["bits"].get<int>())) {
      solution = std::to_string(n);
    }
  }
  call("/api/vip/send_login_sms",
       {{"tel", phone}, {"validate_info", {{"challenge", challenge}, {"solution", solution}}}});
  return call("/api/vip/login", {{"tel", phone}, {"code", bench.sender->last}})["token"];
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Median milliseconds of `runs` runs of `work(run_index)`.
template <typename Work>
double median_ms(int runs, Work&& work) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto started = Clock::now();
    work(i);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
  }
  return median(times);
}

}  // namespace tessaro::bench
