#pragma once

#include <string>

#include "tessaro/service/core.hpp"

namespace tessaro::embedded {

// Sign-in codes of the embedded service go to the user as a desktop notification and to the
// program's standard error. A notification that cannot be shown never stops the sign-in.
class NotifyCodeSender final : public service::CodeSender {
 public:
  void send(const std::string& phone, const std::string& code) override;
};

// "138****5678": enough to tell numbers apart without writing the whole number to a log.
std::string mask_phone(const std::string& phone);

}  // namespace tessaro::embedded
