// How many wrong sign-in codes an attacker can try on one number in one day, on the service
// core with a simulated clock. The attacker is as strong as the service allows: a new address
// for every request (so only the number's own limits apply), a solved captcha each time, a new
// code as soon as the resend interval allows and every try a code permits. The same attack on a
// service without the sign-in limits is measured in the same run as the baseline. Figures, not
// a test.
//
//   signin-guesses [--hours H]

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "account/captcha.hpp"
#include "bench_service.hpp"

namespace {

using namespace tessaro::service;
using nlohmann::json;

struct Outcome {
  int wrong_codes_judged = 0;
  int codes_sent = 0;
};

Outcome attack(const SigninLimits& limits, int hours, const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("signin-guesses-" + name + "-" + std::to_string(::getpid()));
  auto sender = std::make_shared<tessaro::bench::KeepingSender>();
  auto offset = std::make_shared<std::atomic<int64_t>>(0);
  Config config;
  config.data_dir = dir;
  config.code_sender = sender;
  config.captcha_difficulty_bits = 1;  // the work is not what is measured
  config.log_to_stderr = false;
  config.signin_limits = limits;
  config.now = [offset] {
    return std::chrono::system_clock::now() + std::chrono::seconds(offset->load());
  };
  auto core = Service::open(config);

  int request_count = 0;
  const auto call = [&](const std::string& path, const json& body) {
    Request request;
    request.method = "POST";
    request.path = path;
    request.body = body.dump();
    ++request_count;
    request.remote_address = "10." + std::to_string(request_count / 65536 % 256) + "." +
                             std::to_string(request_count / 256 % 256) + "." +
                             std::to_string(request_count % 256);
    const Response response = core->handle(request);
    return std::make_pair(response.status, json::parse(response.body, nullptr, false));
  };

  const std::string phone = "13800138000";
  Outcome outcome;
  for (int64_t second = 0; second < hours * 3600; second += 61) {
    offset->store(second);
    const json issued = call("/api/vip/captcha/challenge", json::object()).second;
    const std::string challenge = issued.value("challenge", "");
    std::string solution;
    for (int n = 0; solution.empty(); ++n) {
      if (account::meets_difficulty(challenge, std::to_string(n), issued.value("bits", 0))) {
        solution = std::to_string(n);
      }
    }
    sender->last.clear();
    const auto sent = call(
        "/api/vip/send_login_sms",
        {{"tel", phone}, {"validate_info", {{"challenge", challenge}, {"solution", solution}}}});
    if (sent.first != 200) continue;
    ++outcome.codes_sent;
    std::string wrong = sender->last;
    wrong[5] = wrong[5] == '9' ? '0' : static_cast<char>(wrong[5] + 1);
    // Wrong codes until the service stops judging them.
    for (;;) {
      const auto tried = call("/api/vip/login", {{"tel", phone}, {"code", wrong}});
      if (tried.second.value("Message", "") != "验证码错误") break;
      ++outcome.wrong_codes_judged;
    }
  }
  core.reset();
  std::filesystem::remove_all(dir);
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  int hours = 24;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--hours") == 0) hours = std::atoi(argv[i + 1]);
  }
  const SigninLimits limits;
  SigninLimits none;
  none.wrong_codes_per_number_per_day = 0;
  none.codes_per_number_per_day = 0;
  none.code_requests_per_address_per_hour = 0;
  none.logins_per_address_per_hour = 0;
  none.code_requests_per_hour = 0;
  none.logins_per_hour = 0;

  const Outcome limited = attack(limits, hours, "limited");
  const Outcome baseline = attack(none, hours, "baseline");
  std::printf("one number attacked for %d hours, a new address for every request\n", hours);
  std::printf("  without sign-in limits: %6d codes sent, %6d wrong codes judged\n",
              baseline.codes_sent, baseline.wrong_codes_judged);
  std::printf("  with the limits:        %6d codes sent, %6d wrong codes judged\n",
              limited.codes_sent, limited.wrong_codes_judged);
  std::printf("  ratio to the baseline: %.5f; chance to hit a 6-digit code: %.4f%% (was %.2f%%)\n",
              static_cast<double>(limited.wrong_codes_judged) / baseline.wrong_codes_judged,
              limited.wrong_codes_judged / 1e4, baseline.wrong_codes_judged / 1e4);
  return 0;
}
