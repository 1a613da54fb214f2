// Two real service processes on one PostgreSQL database, as behind a load balancer: whatever one
// process knows of sign-in and ids, the other knows too, because it lives in the database alone.
// The service program is the first argument; the test cluster comes from the CTest fixture.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdlib.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "postgres_test_database.hpp"
#include "service_process.hpp"

namespace tessaro::service::testing {
namespace {

using nlohmann::json;

std::string g_service_program;

class TwoServiceProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(g_service_program.empty()) << "give the service program as the argument";
    const std::string database = fresh_postgres_database();
    char pattern[] = "/tmp/tessaro-two-processes-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_root = pattern;
    const auto first_data = m_root / "first";
    const auto second_data = m_root / "second";
    first.emplace(g_service_program, first_data, database);
    // Every process needs the same key file: the first one made it.
    share_key_file(first_data, second_data);
    second.emplace(g_service_program, second_data, database);
  }
  void TearDown() override {
    second.reset();
    first.reset();
    std::filesystem::remove_all(m_root);
  }

  std::filesystem::path m_root;
  std::optional<ServiceProcess> first;
  std::optional<ServiceProcess> second;
};

TEST_F(TwoServiceProcesses, SignInStateIsSharedThroughTheDatabase) {
  // A code requested through one process signs in through the other.
  const std::string phone = "13800001111";
  const json sent = first->post("/api/vip/send_login_sms",
                                {{"tel", phone}, {"validate_info", first->solved_captcha()}});
  ASSERT_EQ(status_of(sent), 200) << sent.dump();
  const auto code = first->last_code(phone);
  ASSERT_TRUE(code);
  EXPECT_FALSE(second->last_code(phone)) << "only the process asked sends the code";
  const json wrong =
      second->post("/api/vip/login", {{"tel", phone}, {"code", "000000"}, {"deviceid", "d"}});
  if (*code != "000000") {
    EXPECT_NE(status_of(wrong), 200) << wrong.dump();
  }
  const json login =
      second->post("/api/vip/login", {{"tel", phone}, {"code", *code}, {"deviceid", "d"}});
  ASSERT_EQ(status_of(login), 200) << login.dump();
  const std::string token = login.value("token", "");
  ASSERT_FALSE(token.empty());

  // The session is known to both; revoked through one, it is refused by the other.
  EXPECT_EQ(status_of(first->post("/api/vip/user_profile", json::object(), token)), 200);
  EXPECT_EQ(status_of(second->post("/api/vip/user_profile", json::object(), token)), 200);
  EXPECT_EQ(status_of(first->post("/api/vip/logout", json::object(), token)), 200);
  EXPECT_EQ(status_of(second->post("/api/vip/user_profile", json::object(), token)), 401);
  EXPECT_EQ(status_of(first->post("/api/vip/user_profile", json::object(), token)), 401);

  // A captcha solution spent on one process is refused by the other, though its challenge
  // (signed with the shared key) is good there.
  const json solution = second->solved_captcha();
  const json spent = second->post("/api/vip/send_login_sms",
                                  {{"tel", "13800002222"}, {"validate_info", solution}});
  ASSERT_EQ(status_of(spent), 200) << spent.dump();
  const json again =
      first->post("/api/vip/send_login_sms", {{"tel", "13800003333"}, {"validate_info", solution}});
  EXPECT_NE(status_of(again), 200) << again.dump();
  EXPECT_FALSE(first->last_code("13800003333"));
  const json fresh =
      first->post("/api/vip/send_login_sms",
                  {{"tel", "13800003333"}, {"validate_info", second->solved_captcha()}});
  EXPECT_EQ(status_of(fresh), 200) << fresh.dump();
}

TEST_F(TwoServiceProcesses, IdsMadeAtOnceThroughBothNeverCollide) {
  const std::string token = first->sign_in("13800004444");

  // Documents and conversations share one id sequence; four clients per process make both.
  constexpr int kClients = 8;
  constexpr int kEach = 15;
  std::mutex mutex;
  std::vector<int64_t> ids;
  size_t documents_made = 0;
  std::vector<std::thread> clients;
  for (int client = 0; client < kClients; ++client) {
    clients.emplace_back([&, client] {
      const ServiceProcess& process = client % 2 == 0 ? *first : *second;
      for (int i = 0; i < kEach; ++i) {
        const bool document = (client / 2 + i) % 2 == 0;
        const std::string name = "c" + std::to_string(client) + "-" + std::to_string(i);
        const json made =
            document ? process.post("/api/vip/lumo_note/create_view", {{"name", name}}, token)
                     : process.post("/api/vip/lumo_chat/add_chat", {{"chat_title", name}}, token);
        const int64_t id = made.value(document ? "view_id" : "chat_id", int64_t{0});
        EXPECT_GT(id, 0) << made.dump();
        std::lock_guard lock(mutex);
        ids.push_back(id);
        if (document) ++documents_made;
      }
    });
  }
  for (auto& client : clients) client.join();
  ASSERT_EQ(ids.size(), size_t{kClients * kEach});
  EXPECT_EQ(std::set<int64_t>(ids.begin(), ids.end()).size(), ids.size())
      << "an id was given twice";

  // Both processes list everything made through either.
  const json through_first =
      first->post("/api/vip/lumo_note/get_private_views", json::object(), token);
  const json through_second =
      second->post("/api/vip/lumo_note/get_private_views", json::object(), token);
  ASSERT_TRUE(through_first.contains("Views")) << through_first.dump();
  EXPECT_EQ(through_first["Views"].size(), documents_made);
  EXPECT_EQ(through_first.dump(), through_second.dump());
}

}  // namespace
}  // namespace tessaro::service::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc > 1) tessaro::service::testing::g_service_program = argv[1];
  return RUN_ALL_TESTS();
}
