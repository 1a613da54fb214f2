#pragma once

// How the service's vendor calls run: through its gate (the caps on calls at once), for one
// user, to the networks its operator allows.

#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "ai/vendor.hpp"
#include "ai/vendor_gate.hpp"

namespace tessaro::service::ai {

struct VendorAccess {
  std::shared_ptr<VendorGate> gate;
  int64_t user_id = 0;
  bool private_network_allowed = false;
};

// `call` run through the gate, or a busy error when the gate refuses it.
template <class Result, class Call>
std::variant<Result, VendorError> through_gate(const VendorAccess& access, Call&& call) {
  std::optional<std::variant<Result, VendorError>> outcome;
  const auto refusal = access.gate->run(access.user_id, [&] { outcome.emplace(call()); });
  if (refusal) {
    VendorError error;
    error.kind = VendorError::Kind::busy;
    error.detail = describe(*refusal, access.gate->limits());
    return error;
  }
  return std::move(*outcome);
}

}  // namespace tessaro::service::ai
