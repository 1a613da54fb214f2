/*
 * Gives each test a temporary directory holding a database migrated with every family's tables,
 * two users, stores over that database, a fake vendor, and a fake model directory that routes the
 * label gpt-4o-mini to that vendor. The chat, call_chat and query helpers build a Call the way the
 * HTTP layer would and pass it straight to the chat or search handler. Teardown drops the stores
 * before the database and then deletes the directory.
 */
#pragma once

// The AI family's calls over a real database (all families' tables) with a fake vendor and a
// model directory the test fills in, without the HTTP front-end.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "account/account_migrations.hpp"
#include "ai/ai_migrations.hpp"
#include "ai/ai_store.hpp"
#include "ai/chat_call.hpp"
#include "ai/search_call.hpp"
#include "ai_fake_vendor.hpp"
#include "conversations/conversation_migrations.hpp"
#include "documents/document_migrations.hpp"
#include "documents/document_store.hpp"
#include "records/item_ids.hpp"
#include "service_fixture.hpp"

namespace tessaro::service::testing {

// Problems are checked before routes, so a test can make a configured label fail by adding a
// problem for it. A label in neither map yields no_model. The user id is ignored, so every user
// sees the same models.
class FakeModels final : public ai::ModelDirectory {
 public:
  std::variant<ai::ModelRoute, ai::ModelProblem> chat_model(int64_t,
                                                            const std::string& label) override {
    if (auto problem = problems.find(label); problem != problems.end()) return problem->second;
    if (auto route = routes.find(label); route != routes.end()) return route->second;
    return ai::ModelProblem::no_model;
  }
  std::optional<ai::ModelRoute> embedding_model(int64_t) override { return embedding; }
  std::variant<ai::ModelRoute, ai::ModelProblem> default_chat_model(int64_t) override {
    // The default label goes through chat_model, so a default that names a label with a problem
    // reports that problem.
    if (default_label) return chat_model(0, *default_label);
    return ai::ModelProblem::no_model;
  }

  std::map<std::string, ai::ModelRoute> routes;
  std::optional<std::string> default_label;  // the user's default chat model
  std::map<std::string, ai::ModelProblem> problems;
  std::optional<ai::ModelRoute> embedding;
};

class AiHarness : public ::testing::Test {
 protected:
  // The migration lists are concatenated and applied in one migrate call, in the order listed.
  AiHarness() : m_dir(make_temp_dir("tessaro-ai-test")) {
    database = storage::Database::open(m_dir / "t.db");
    std::vector<storage::Migration> all;
    for (const auto& list : {account::account_migrations(), records::item_id_migrations(),
                             conversations::conversation_migrations(),
                             documents::document_migrations(), ai::ai_migrations()}) {
      all.insert(all.end(), list.begin(), list.end());
    }
    database->migrate(all);
    log = std::make_unique<Logger>(m_dir / "service.log", false);
    conversations = conversations::make_sqlite_conversation_store(*database);
    store = ai::make_sqlite_ai_store(*database);
    documents = documents::make_sqlite_document_store(*database);
    alice = add_user("13800000001");
    bob = add_user("13800000002");
    // vendor is declared before every other member, so it already listens and its base_url is
    // valid here.
    models.routes["gpt-4o-mini"] = route_to(vendor, "vendor-model");
  }
  ~AiHarness() override {
    // The stores are reset before the database they were made from, and the directory is removed
    // last, with any errors ignored.
    store.reset();
    documents.reset();
    conversations.reset();
    database.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }

  int64_t add_user(const std::string& phone) {
    return database->write([&](storage::Transaction& tx) {
      tx.exec("INSERT INTO users(phone, created_at) VALUES (?, 0)", phone);
      return tx.last_insert_id();
    });
  }

  // The label and the vendor-side model name are set to the same string.
  static ai::ModelRoute route_to(FakeVendor& fake, const std::string& vendor_model) {
    ai::ModelRoute route;
    route.label = vendor_model;
    route.vendor_model = vendor_model;
    route.endpoint.base_url = fake.base_url();
    route.endpoint.api_key = "sk-test";
    route.endpoint.private_network_allowed = true;  // the fake listens on loopback
    return route;
  }

  int64_t new_chat(int64_t user, const std::string& title = "新对话") {
    conversations::NewConversation conversation;
    conversation.title = title;
    return conversations->create(user, conversation, {}, 1000);
  }

  // The chat call as the interface makes it: one user message with a text part.
  service::Reply chat(int64_t user, int64_t chat_id, const nlohmann::json& content,
                      const std::string& model = "gpt-4o-mini") {
    return call_chat(user, {{"model", model},
                            {"messages", {{{"role", "user"}, {"content", content}}}},
                            {"stream", false},
                            {"chat_id", chat_id}});
  }
  service::Reply call_chat(int64_t user, const nlohmann::json& body) {
    // Each call gets a fresh ids() source, so code ids restart at code-1 in every chat call.
    ai::ChatServices services{*conversations, models, complete, ids(), *log, budget, *documents};
    Request request;
    const Call call{request, body, user, std::chrono::system_clock::now()};
    return ai::answer_chat(services, call);
  }
  service::Reply query(int64_t user, const std::string& keyword) {
    // Embedding calls go through the harness's single shared gate, tagged with the caller's user
    // id.
    ai::SearchServices services{*store, models, ai::vendor_embeddings({gate, user, true}), *log};
    Request request;
    const nlohmann::json body = {{"keyword", keyword}};
    const Call call{request, body, user, std::chrono::system_clock::now()};
    return ai::answer_query(services, call);
  }

  std::vector<conversations::StoredMessage> stored(int64_t user, int64_t chat_id) {
    // When messages() returns nothing, the result is an empty list, so tests can compare sizes
    // directly.
    return conversations->messages(user, chat_id)
        .value_or(std::vector<conversations::StoredMessage>{});
  }

  static ai::CodeIdSource ids() {
    // The counter lives in a shared_ptr, so every copy of the returned function continues one
    // sequence: code-1, code-2 and so on.
    auto next = std::make_shared<int>(0);
    return [next] { return "code-" + std::to_string(++*next); };
  }

  // Declared first, so it is built before everything else and destroyed after every other member.
  FakeVendor vendor;
  FakeModels models;
  std::unique_ptr<storage::Database> database;
  std::unique_ptr<Logger> log;
  std::unique_ptr<conversations::ConversationStore> conversations;
  std::unique_ptr<ai::AiStore> store;
  std::unique_ptr<documents::DocumentStore> documents;
  ai::ContextBudget budget;
  int64_t alice = 0;
  int64_t bob = 0;
  std::shared_ptr<ai::VendorGate> gate = std::make_shared<ai::VendorGate>(ai::VendorCallLimits{});
  // Short time-outs, so a slow vendor is found out quickly.
  ai::CompleteFunction complete = [](const ai::ModelRoute& model,
                                     const std::vector<ai::ChatMessage>& messages,
                                     ai::CompletionPurpose) {
    using namespace std::chrono_literals;
    // The purpose argument is ignored, so every kind of completion call uses the same route and
    // time-outs.
    return ai::complete_chat(model.endpoint, model.vendor_model, messages, {1000ms, 2000ms, {}});
  };

 private:
  std::filesystem::path m_dir;
};

}  // namespace tessaro::service::testing
