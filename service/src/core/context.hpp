#pragma once

#include <functional>
#include <memory>

#include "core/call.hpp"
#include "core/log.hpp"
#include "core/secrets.hpp"
#include "core/stores.hpp"
#include "tessaro/service/core.hpp"

namespace tessaro::service {

namespace ai {
class VendorGate;
}

// What a path family may use when it registers its routes. Outlives every handler. Records are
// reached through `stores` alone: the storage engine is chosen where the service is put together.
struct ServiceContext {
  const Config& config;
  const Stores& stores;
  Logger& log;
  const Secrets& secrets;
  CodeSender& code_sender;
  std::function<TimePoint()> now;
  // The one gate of every AI vendor call, whichever path makes it, so that the operator's caps
  // on calls at once hold for the service as a whole.
  std::shared_ptr<ai::VendorGate> vendor_gate;
};

}  // namespace tessaro::service
