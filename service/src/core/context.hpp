#pragma once

#include <functional>

#include "core/call.hpp"
#include "core/log.hpp"
#include "core/secrets.hpp"
#include "storage/database.hpp"
#include "tessaro/service/core.hpp"

namespace tessaro::service {

// What a path family may use when it registers its routes. Outlives every handler.
struct ServiceContext {
  const Config& config;
  storage::Database& database;
  Logger& log;
  const Secrets& secrets;
  CodeSender& code_sender;
  std::function<TimePoint()> now;
};

}  // namespace tessaro::service
