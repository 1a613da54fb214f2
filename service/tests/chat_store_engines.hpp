#pragma once

// The conversation and AI stores on a fresh database of each storage engine, for tests that
// check both engines give the same answers.

#include <functional>
#include <memory>
#include <string>

#include "account/account_store.hpp"
#include "ai/ai_store.hpp"
#include "conversations/conversation_store.hpp"
#include "engine_fixtures.hpp"

namespace tessaro::service::testing {

struct ChatStores {
  std::shared_ptr<void> database;
  std::unique_ptr<account::AccountStore> accounts;
  std::unique_ptr<conversations::ConversationStore> conversations;
  std::unique_ptr<ai::AiStore> ai;
};

struct ChatEngine {
  std::shared_ptr<void> folder;  // removed last
  ChatStores stores;
  // The same stores on another connection pool to the same database, as a second service
  // process would have.
  std::function<ChatStores()> another_process;

  // A signed-up user; returns the id.
  int64_t new_user(const std::string& phone);
};

using ChatEngineMaker = std::function<ChatEngine()>;

ChatEngine sqlite_chat_engine();
ChatEngine postgres_chat_engine();

// The engines for INSTANTIATE_TEST_SUITE_P, named SQLite and PostgreSQL.
#define TESSARO_CHAT_ENGINES(Suite)                                              \
  INSTANTIATE_TEST_SUITE_P(                                                      \
      Engines, Suite,                                                            \
      ::testing::Values(::tessaro::service::testing::ChatEngineMaker(            \
                            ::tessaro::service::testing::sqlite_chat_engine),    \
                        ::tessaro::service::testing::ChatEngineMaker(            \
                            ::tessaro::service::testing::postgres_chat_engine)), \
      ::tessaro::service::testing::EngineName())

}  // namespace tessaro::service::testing
