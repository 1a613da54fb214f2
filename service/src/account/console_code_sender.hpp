#pragma once

#include "core/log.hpp"
#include "tessaro/service/core.hpp"

namespace tessaro::service::account {

// Development and test delivery: one log line per code, "sms code for <phone>: <code>", the
// form tests and the README rely on.
class ConsoleCodeSender final : public CodeSender {
 public:
  explicit ConsoleCodeSender(Logger& log) : m_log(log) {}
  void send(const std::string& phone, const std::string& code) override {
    m_log.info("sms code for " + phone + ": " + code);
  }

 private:
  Logger& m_log;
};

}  // namespace tessaro::service::account
