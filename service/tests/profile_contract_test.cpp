// Profile reads and edits and logout over HTTP, each user seeing only their own record.
#include "service_fixture.hpp"

namespace tessaro::service::testing {
namespace {

using namespace std::chrono_literals;

// Each test builds its own TestService member and signs users in through it.
class Profile : public ::testing::Test {
 protected:
  // Checks both the HTTP code and the body's own status, since the service reports refusals as a
  // status inside an HTTP 200 reply. Returns an empty object when UserProfile is absent.
  json profile(const std::string& token) {
    const Reply reply = service.post("/api/vip/user_profile", json::object(), token);
    EXPECT_EQ(reply.http, 200);
    EXPECT_EQ(reply.status(), 200) << reply.text;
    return reply.body.value("UserProfile", json::object());
  }

  TestService service;
};

TEST_F(Profile, ANewAccountHasANameAndEmptyFields) {
  const json user = profile(service.sign_in("13900001234"));
  EXPECT_EQ(user["nickname"], "");
  // The default name is a fixed prefix plus the phone's last four digits: 13900001234 gives
  // 用户1234.
  EXPECT_EQ(user["name"], "用户1234");
  EXPECT_EQ(user["email"], "");
  EXPECT_EQ(user["avatar"], "");
}

TEST_F(Profile, EditsAreStoredAndReadBack) {
  const std::string token = service.sign_in("13900000001");
  // A PNG data URL; the later case shows that bare base64 JPEG data is accepted as well.
  const std::string avatar = "data:image/png;base64,iVBORw0KGgo=";
  EXPECT_EQ(service.post("/api/vip/update_nickname", json{{"newNickname", "小明"}}, token).status(),
            200);
  EXPECT_EQ(
      service.post("/api/vip/update_email", json{{"newEmail", "ming@example.com"}}, token).status(),
      200);
  EXPECT_EQ(service.post("/api/vip/update_avatar", json{{"newAvatar", avatar}}, token).status(),
            200);
  json user = profile(token);
  EXPECT_EQ(user["nickname"], "小明");
  EXPECT_EQ(user["email"], "ming@example.com");
  EXPECT_EQ(user["avatar"], avatar);

  // Bare base64 JPEG data and clearing are accepted too.
  EXPECT_EQ(service.post("/api/vip/update_avatar", json{{"newAvatar", "/9j/4AAQSkZJRg=="}}, token)
                .status(),
            200);
  // An empty email clears the field, whereas an empty nickname is refused in the bad-values test.
  EXPECT_EQ(service.post("/api/vip/update_email", json{{"newEmail", ""}}, token).status(), 200);
  user = profile(token);
  EXPECT_EQ(user["avatar"], "/9j/4AAQSkZJRg==");
  EXPECT_EQ(user["email"], "");
}

TEST_F(Profile, BadValuesAreRefusedAndChangeNothing) {
  const std::string token = service.sign_in("13900000002");
  const json before = profile(token);
  // The cases cover a missing member, wrong JSON types, blank and overlong nicknames, malformed
  // addresses, and avatars that are not image data.
  struct Case {
    const char* path;
    json body;
  } cases[] = {
      {"/api/vip/update_nickname", json::object()},
      {"/api/vip/update_nickname", json{{"newNickname", 5}}},
      {"/api/vip/update_nickname", json{{"newNickname", ""}}},
      {"/api/vip/update_nickname", json{{"newNickname", "   "}}},
      {"/api/vip/update_nickname", json{{"newNickname", std::string(51 * 3, 'x')}}},
      {"/api/vip/update_email", json{{"newEmail", "not-an-address"}}},
      {"/api/vip/update_email", json{{"newEmail", "a@b"}}},
      {"/api/vip/update_email", json{{"newEmail", "a b@example.com"}}},
      {"/api/vip/update_email", json{{"newEmail", json::array()}}},
      {"/api/vip/update_avatar", json{{"newAvatar", "javascript:alert(1)"}}},
      {"/api/vip/update_avatar", json{{"newAvatar", "data:text/html;base64,PGI+"}}},
      {"/api/vip/update_avatar", json{{"newAvatar", "data:image/png,<svg>"}}},
      {"/api/vip/update_avatar", json{{"newAvatar", true}}},
  };
  for (const auto& c : cases) {
    // The dump is cut to 60 characters so the long-nickname case keeps the trace short.
    SCOPED_TRACE(std::string(c.path) + " " + c.body.dump().substr(0, 60));
    const Reply reply = service.post(c.path, c.body, token);
    EXPECT_EQ(reply.http, 200);
    EXPECT_EQ(reply.status(), 400);
    // Each refusal must carry a non-empty message.
    EXPECT_FALSE(reply.message().empty());
  }
  // Comparing the whole profile with the one read before shows that no refused edit wrote any
  // field.
  EXPECT_EQ(profile(token), before);
}

TEST_F(Profile, TwoUsersSeeOnlyTheirOwnRecord) {
  const std::string alice = service.sign_in("13900000003");
  const std::string bob = service.sign_in("13900000004");
  const int64_t bob_id = service.user_id_of(bob);
  ASSERT_NE(service.user_id_of(alice), bob_id);

  // A user id in the body never points the edit at someone else.
  const json edit{{"newNickname", "Alice"}, {"userid", bob_id}, {"user_id", bob_id}};
  ASSERT_EQ(service.post("/api/vip/update_nickname", edit, alice).status(), 200);
  EXPECT_EQ(profile(alice)["nickname"], "Alice");
  EXPECT_EQ(profile(bob)["nickname"], "");
  // Bob's phone is still stored unchanged alongside the untouched nickname.
  EXPECT_EQ(profile(bob)["phone"], "13900000004");
}

TEST_F(Profile, LogoutRevokesOnlyItsOwnToken) {
  const std::string first = service.sign_in("13900000005");
  // The two sign-ins of one phone are a minute apart on the fixture's clock, and the test relies
  // on them being separate sessions.
  service.advance(60s);
  const std::string second = service.sign_in("13900000005");

  // Logout accepts an empty raw body.
  const Reply out = service.post_raw("/api/vip/logout", "", first);
  EXPECT_EQ(out.http, 200);
  EXPECT_EQ(out.status(), 200);
  EXPECT_EQ(service.post("/api/vip/user_profile", json::object(), first).status(), 401);
  // A second logout with the revoked token is itself refused with 401.
  EXPECT_EQ(service.post("/api/vip/logout", json::object(), first).status(), 401);
  EXPECT_EQ(service.post("/api/vip/user_profile", json::object(), second).status(), 200);
}

TEST_F(Profile, TokensExpireAfterThirtyDays) {
  const std::string token = service.sign_in("13900000006");
  // One second short of 30 days the token still works; at exactly 30 days it is refused, so expiry
  // takes effect at the boundary.
  service.advance(std::chrono::hours(24 * 30) - 1s);
  EXPECT_EQ(service.post("/api/vip/user_profile", json::object(), token).status(), 200);
  service.advance(1s);
  EXPECT_EQ(service.post("/api/vip/user_profile", json::object(), token).status(), 401);
}

}  // namespace
}  // namespace tessaro::service::testing
