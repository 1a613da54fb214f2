// The limits that keep a vendor or an attachment from holding the service: calls at once per
// user and in all, a reply that trickles, a reply that is not JSON, private addresses, header
// values, and PDFs parsed under a time and memory limit.
#include <signal.h>

#include <future>
#include <thread>

#include "ai/chat_call.hpp"
#include "ai/limited_child.hpp"
#include "ai/openai_client.hpp"
#include "ai/pdf_text.hpp"
#include "ai/reply_pace.hpp"
#include "ai_fake_vendor.hpp"
#include "ai_pdf_fixture.hpp"
#include "service_fixture.hpp"

namespace tessaro::service::testing {
namespace {

using namespace std::chrono_literals;
using ai::VendorError;

// Prefix for the provider, model and conversation management routes used below.
const std::string kChat = "/api/vip/lumo_chat/";

// Polls every 5 ms for up to 10 s. It returns false on timeout instead of failing, so the caller
// decides how to report it.
template <class Predicate>
bool eventually(Predicate done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// ---- the pace of a reply ----

TEST(ReplyPace, OnlyAReplyThatHasBegunIsHeldToTheLimit) {
  using Clock = ai::ReplyPace::Clock;
  // Times are built from a fixed origin, so the test controls the clock and never sleeps.
  const Clock::time_point t0{};
  // The checks below treat these settings as a floor of 100 bytes per 1000 ms window: 150 bytes
  // each second passes, while 6 bytes in the first second fails.
  ai::ReplyPace pace({100, 1000ms});
  // Silence and keep-alive whitespace before the reply: the model may still be working.
  EXPECT_FALSE(pace.too_slow(t0 + 60s));
  pace.received("  \n ", t0 + 61s);
  EXPECT_FALSE(pace.too_slow(t0 + 120s));
  // This chunk is 8 bytes, two of them leading spaces. The expected count of 6 matches only the
  // bytes from the brace on, so the leading whitespace is not counted as reply.
  pace.received("  {\"id\":", t0 + 121s);  // begins here
  EXPECT_FALSE(pace.too_slow(t0 + 121s + 900ms));
  EXPECT_TRUE(pace.too_slow(t0 + 122s));  // 6 bytes in the first second

  ai::ReplyPace steady({100, 1000ms});
  // 150 bytes arrive at each whole second and are checked 999 ms later, just inside each window.
  for (int second = 0; second < 5; ++second) {
    steady.received(std::string(150, 'x'), t0 + std::chrono::seconds(second));
    EXPECT_FALSE(steady.too_slow(t0 + std::chrono::seconds(second) + 999ms)) << second;
  }
  // Then it stops: the next whole window brings nothing.
  EXPECT_TRUE(steady.too_slow(t0 + 6s));
}

class VendorReplies : public ::testing::Test {
 protected:
  // Asks for model m with one user message. The default time-outs are looser than those of the
  // trickle test below.
  std::variant<ai::Completion, VendorError> ask(ai::VendorTimeouts timeouts = {
                                                    2000ms, 10000ms, {}}) {
    ai::VendorEndpoint endpoint;
    endpoint.base_url = vendor.base_url();
    endpoint.private_network_allowed = true;
    return ai::complete_chat(endpoint, "m", {{"user", "hi"}}, timeouts);
  }
  FakeVendor vendor;
};

TEST_F(VendorReplies, ATrickleIsCutOffButASlowStartIsNot) {
  // One byte every 50 ms is about 10 bytes per 500 ms, well under the pace's 100. The silent case
  // waits 1500 ms, under the first value of 2000 ms. The keep-alive case spends about 1.5 s on
  // spaces before the body.
  const ai::VendorTimeouts timeouts{2000ms, 10000ms, {100, 500ms}};
  VendorDelivery trickling;
  trickling.trickle = 50ms;
  VendorDelivery keeping_alive;
  keeping_alive.keep_alive_spaces = 5;
  keeping_alive.keep_alive = 300ms;
  const struct {
    const char* name;
    std::chrono::milliseconds delay;
    VendorDelivery delivery;
    bool answered;
  } cases[] = {
      {"one byte every 50 ms", {}, trickling, false},
      {"silent, then all at once", 1500ms, {}, true},
      {"keep-alive spaces, then all at once", {}, keeping_alive, true},
  };
  // Each case sets both the answer and the delivery, so nothing carries over from the previous
  // case; the empty delivery sends the body in one piece.
  for (const auto& c : cases) {
    vendor.answer({200, "好", "", "", c.delay});
    vendor.deliver(c.delivery);
    const auto outcome = ask(timeouts);
    if (c.answered) {
      ASSERT_TRUE(std::holds_alternative<ai::Completion>(outcome))
          << c.name << ": " << ai::describe(std::get<VendorError>(outcome));
      EXPECT_EQ(std::get<ai::Completion>(outcome).content, "好");
    } else {
      ASSERT_TRUE(std::holds_alternative<VendorError>(outcome)) << c.name;
      const VendorError& error = std::get<VendorError>(outcome);
      EXPECT_EQ(error.kind, VendorError::Kind::too_slow) << c.name;
      EXPECT_EQ(ai::status_for(error), 504);
      EXPECT_NE(ai::describe(error).find("传输过慢"), std::string::npos);
    }
  }
}

TEST_F(VendorReplies, ABodyThatIsNotJsonIsDescribedNeverRepeated) {
  const std::string page = "<html><body>upstream-secret session=4711</body></html>";
  const struct {
    int status;
    VendorError::Kind kind;
    const char* says;
  } cases[] = {{502, VendorError::Kind::vendor_error, "JSON"},
               {401, VendorError::Kind::key_refused, "JSON"},
               {200, VendorError::Kind::not_openai_api, "返回的是网页"}};
  // The raw body replaces the JSON reply whatever the status, so each case gets the same HTML
  // page. The status alone decides the error kind the client reports.
  for (const auto& c : cases) {
    vendor.answer({c.status, "", "", "", {}});
    VendorDelivery html;
    html.raw_body = page;
    vendor.deliver(html);
    const auto outcome = ask();
    ASSERT_TRUE(std::holds_alternative<VendorError>(outcome)) << c.status;
    const VendorError& error = std::get<VendorError>(outcome);
    EXPECT_EQ(error.kind, c.kind) << c.status;
    const std::string told = ai::describe(error);
    // Neither the page's text nor its markup may appear in the description, while the wording and,
    // for errors, the HTTP status must.
    EXPECT_EQ(told.find("upstream-secret"), std::string::npos) << told;
    EXPECT_EQ(told.find("<html>"), std::string::npos) << told;
    EXPECT_NE(told.find(c.says), std::string::npos) << told;
    if (c.status != 200) {
      EXPECT_NE(told.find("HTTP " + std::to_string(c.status)), std::string::npos) << told;
    }
  }
}

// ---- over HTTP: caps, private addresses, provider header values ----

class VendorLimits : public ::testing::Test {
 protected:
  // Three vendor calls in all and two per user, so three users are enough to reach both caps.
  static TestService::Options options(bool allow_private) {
    TestService::Options o;
    o.allow_private_vendors = allow_private;
    o.vendor_calls = 3;
    o.vendor_calls_per_user = 2;
    return o;
  }
  // A signed-in user with a provider on the fake vendor, a model and a titled conversation.
  struct User {
    std::string token;
    int64_t chat_id = 0;
  };
  // Each user gets their own provider pointing at the fake, a model m, and a conversation whose id
  // the chat requests below use.
  User user(TestService& service, const std::string& phone) {
    User u{service.sign_in(phone)};
    EXPECT_EQ(service
                  .post(kChat + "create_provider",
                        json{{"provider", "fake"},
                             {"provider_name", "Fake"},
                             {"key", "sk-0123456789"},
                             {"baseurl", vendor.base_url()}},
                        u.token)
                  .status(),
              200);
    EXPECT_EQ(service
                  .post(kChat + "create_model",
                        json{{"model_label", "m"},
                             {"model_value", "m"},
                             {"model_type", "openai"},
                             {"model_provider", "fake"}},
                        u.token)
                  .status(),
              200);
    // A title of its own, so that no title call follows the answer.
    const Reply chat = service.post(kChat + "add_chat",
                                    json{{"chat_title", "限额"},
                                         {"chat_content", json::array()},
                                         {"is_open", 0},
                                         {"is_favorite", 0}},
                                    u.token);
    u.chat_id = chat.body.value("chat_id", int64_t{0});
    return u;
  }
  static Reply send(TestService& service, const User& u, const json& content = "你好") {
    return service.post("/api/vip/ai/chats",
                        json{{"model", "m"},
                             {"messages", {{{"role", "user"}, {"content", content}}}},
                             {"stream", false},
                             {"chat_id", u.chat_id}},
                        u.token);
  }

  FakeVendor vendor;
};

TEST_F(VendorLimits, CallsBeyondTheCapsAreRefusedAtOnceWhileOtherRequestsAreServed) {
  TestService service(options(true));
  const User alice = user(service, "13700000001");
  const User bob = user(service, "13700000002");
  const User carol = user(service, "13700000003");
  // Each answer is delayed by 3 s, so the held calls are still inside the fake while the refused
  // ones are tried.
  vendor.answer({200, "慢慢来", "", "", 3000ms});

  std::vector<std::future<Reply>> held;
  // Starts a call on another thread and waits until the fake counts it in flight, so each next
  // step runs with a known number of held calls. u is copied into the task.
  const auto hold = [&](const User& u, int in_flight) {
    held.push_back(std::async(std::launch::async, [&service, u] { return send(service, u); }));
    EXPECT_TRUE(eventually([&] { return vendor.in_flight() == in_flight; }));
  };
  hold(alice, 1);
  hold(alice, 2);
  // Alice's third call hits the per-user cap of 2 while only two calls are in flight overall.
  const Reply alice_third = send(service, alice);
  EXPECT_EQ(alice_third.status(), 429);
  EXPECT_EQ(alice_third.message(),
            "您同时进行的模型请求已达上限（2 个），请等当前的回答完成后再试");
  hold(bob, 3);
  // Bob's call has brought the total to 3. Carol has no call of her own running, but the overall
  // cap refuses her.
  const Reply carol_first = send(service, carol);
  EXPECT_EQ(carol_first.status(), 429);
  EXPECT_NE(carol_first.message().find("服务当前繁忙"), std::string::npos);
  // The workers that are not waiting on the vendor still serve everyone.
  EXPECT_EQ(service.post("/api/vip/user_profile", json::object(), carol.token).status(), 200);
  EXPECT_EQ(vendor.in_flight(), 3);

  for (auto& call : held) {
    const Reply answered = call.get();
    EXPECT_EQ(answered.status(), 200) << answered.text;
  }
  // The maximum stays at 3, so neither refused call ever reached the fake.
  EXPECT_EQ(vendor.most_in_flight(), 3);
  // The slots are free again.
  vendor.answer({200, "好", "", "", {}});
  // With the held calls finished, a user who was refused earlier gets through.
  EXPECT_EQ(send(service, carol).status(), 200);
}

TEST_F(VendorLimits, PrivateAddressesAreRefusedUnlessTheOperatorAllowsThem) {
  // Each mode gets a new service; only the permitted one reaches the fake.
  for (const bool allowed : {false, true}) {
    TestService service(options(allowed));
    const User alice = user(service, "13700000011");
    const Reply reply = send(service, alice);
    if (allowed) {
      EXPECT_EQ(reply.status(), 200) << reply.text;
    } else {
      EXPECT_EQ(reply.status(), 403);
      EXPECT_NE(reply.message().find("本机地址（127.0.0.1）"), std::string::npos) << reply.text;
      EXPECT_NE(reply.message().find("--allow-private-vendors"), std::string::npos);
    }
  }
  EXPECT_EQ(vendor.chat_requests().size(), 1u);  // the refused call never reached it
}

TEST_F(VendorLimits, ProviderHeaderValuesWithControlCharactersAreRefusedOnSave) {
  TestService service(options(true));
  const std::string token = service.sign_in("13700000021");
  const json valid = {{"provider", "p"}, {"provider_name", "P"}, {"key", "sk-good"}};
  const Reply created = service.post(kChat + "create_provider", valid, token);
  ASSERT_EQ(created.status(), 200) << created.text;
  const int64_t id = created.body.value("provider_id", int64_t{0});

  const struct {
    const char* field;
    std::string value;
    const char* named;
  } cases[] = {
      {"key", "sk-1\r\nX-Injected: yes", "API Key"},
      {"key", "sk-\x1b[31m", "API Key"},
      {"organization", "org\n", "组织"},
      {"project", "p\tq", "项目"},
      {"project", "p\x7f", "项目"},
  };
  for (const auto& c : cases) {
    json create = valid;
    // The name differs from the saved provider's, so the create request is not for that provider.
    create["provider"] = "other";
    create[c.field] = c.value;
    const Reply refused = service.post(kChat + "create_provider", create, token);
    EXPECT_EQ(refused.status(), 400) << c.field;
    EXPECT_NE(refused.message().find(c.named), std::string::npos) << refused.text;
    EXPECT_NE(refused.message().find("控制字符"), std::string::npos) << refused.text;

    // The same values are also refused when updating the saved provider.
    const Reply update = service.post(kChat + "update_provider",
                                      json{{"provider_id", id}, {c.field, c.value}}, token);
    EXPECT_EQ(update.status(), 400) << c.field;
  }
  // Exactly one provider remains, with its original key and an empty organization, so no refused
  // create or update stored anything.
  const Reply listed = service.post(kChat + "get_provider_list", json::object(), token);
  ASSERT_EQ(listed.body["Providers"].size(), 1u);
  EXPECT_EQ(listed.body["Providers"][0]["key"], "sk-good");
  EXPECT_EQ(listed.body["Providers"][0]["organization"], "");
}

// ---- PDFs and the child that reads them ----

std::string stream_object(const std::string& dictionary, const std::string& data) {
  // The Length entry is the byte count of data, and the data sits between the stream and endstream
  // lines.
  return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// `pages` pages that all show the one line, through one shared content stream.
std::string many_pages_pdf(size_t pages, const std::string& line) {
  // The references expect objects to be numbered from 1 by their place in the list: catalog 1,
  // page tree 2, font 3, shared content 4, and pages from 5.
  std::string kids;
  for (size_t i = 0; i < pages; ++i) kids += std::to_string(5 + i) + " 0 R ";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      stream_object("", "BT /F1 12 Tf 72 700 Td (" + line + ") Tj ET"),
  };
  for (size_t i = 0; i < pages; ++i) {
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R "
        ">> >> /Contents 4 0 R >>");
  }
  return build_pdf(objects);
}

// A page that draws form 1, which draws form 2 ten times, which draws form 3 ten times, and so
// on: a few kilobytes that ask for 10^depth drawings.
std::string fan_out_pdf(int depth) {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /F 5 0 R "
      ">> >> /Contents 4 0 R >>",
      stream_object("", "/F Do"),
  };
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += "/F Do ";
  for (int level = 0; level < depth; ++level) {
    // The form pushed now becomes object size+1 and draws the object after it. With depth 9: the
    // page content draws object 5, objects 5 to 13 each draw the next one ten times, and object 14
    // draws a line, giving 10^9 line drawings.
    const int next = static_cast<int>(objects.size()) + 2;
    objects.push_back(
        stream_object("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources "
                      "<< /XObject << /F " +
                          std::to_string(next) + " 0 R >> >>",
                      ten));
  }
  // The last form draws only a line and no form, which ends the chain.
  objects.push_back(
      stream_object("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 m 1 1 l S"));
  return build_pdf(objects);
}

TEST(LimitedChild, WhateverTheWorkDoesTheParentGetsAnOutcome) {
  // 1.5 s, 64 MiB and 1024 bytes of output, shared by every child below.
  ai::ChildLimits limits;
  limits.time = 1500ms;
  limits.memory_bytes = 64 * 1024 * 1024;
  limits.max_output_bytes = 1024;

  // The parent receives exactly the child's exit code and output: 7 and hello.
  const auto normal =
      ai::run_limited_child(limits, [](int out) { return ai::write_all(out, "hello", 5) ? 7 : 1; });
  EXPECT_EQ(normal.end, ai::ChildOutcome::End::exited);
  EXPECT_EQ(normal.exit_code, 7);
  EXPECT_EQ(normal.output, "hello");

  const auto spinning = ai::run_limited_child(limits, [](int) {
    // The volatile counter keeps the compiler from removing the endless loop, so the child really
    // spends CPU time until the limit stops it.
    volatile uint64_t turns = 0;
    for (;;) turns = turns + 1;
    return 0;
  });
  EXPECT_EQ(spinning.end, ai::ChildOutcome::End::over_time);

  const auto sleeping = ai::run_limited_child(limits, [](int) {
    pause();  // no CPU time at all: only the wall clock ends it
    return 0;
  });
  EXPECT_EQ(sleeping.end, ai::ChildOutcome::End::over_time);

  // Reports each megabyte it got. How it ends depends on the allocator (a failed allocation,
  // or the clock while it retries); how far it gets is the limit plus the free memory the
  // parent's allocator already holds, which the child may reuse, but never without bound.
  const auto hungry = ai::run_limited_child(limits, [](int out) {
    std::vector<std::string> hoard;
    for (;;) {
      hoard.emplace_back(1024 * 1024, 'x');
      if (!ai::write_all(out, "M", 1)) return 1;
    }
    return 0;
  });
  EXPECT_NE(hungry.end, ai::ChildOutcome::End::over_output);
  EXPECT_FALSE(hungry.end == ai::ChildOutcome::End::exited && hungry.exit_code == 0);
  // Each M marks one more MiB held, so the child got past 8 MiB but stopped well short of 512 MiB
  // under a 64 MiB limit.
  EXPECT_GT(hungry.output.size(), 8u);
  EXPECT_LT(hungry.output.size(), 512u);

  const auto crashing = ai::run_limited_child(limits, [](int) {
    // A child that dies by a signal is reported as killed, not as exited.
    raise(SIGSEGV);
    return 0;
  });
  EXPECT_EQ(crashing.end, ai::ChildOutcome::End::killed);

  // Writes 100-byte lines forever, so the 1024-byte output cap ends it, and the parent keeps at
  // most those 1024 bytes.
  const auto chatty = ai::run_limited_child(limits, [](int out) {
    const std::string line(100, 'x');
    for (;;) {
      if (!ai::write_all(out, line.data(), line.size())) return 1;
    }
  });
  EXPECT_EQ(chatty.end, ai::ChildOutcome::End::over_output);
  EXPECT_LE(chatty.output.size(), 1024u);
}

TEST(PdfLimits, AHostilePdfEndsInItsChildAndTheNextPdfStillReads) {
  ai::PdfLimits tight;
  tight.time = 2000ms;
  // About 10^9 drawings packed into under 4 KiB, which must end through the limits and not by
  // finishing.
  const std::string hostile = fan_out_pdf(9);
  EXPECT_LT(hostile.size(), 4096u);
  const auto read = ai::extract_pdf_text(hostile, tight);
  ASSERT_TRUE(std::holds_alternative<ai::PdfFailure>(read));
  EXPECT_EQ(std::get<ai::PdfFailure>(read), ai::PdfFailure::over_limits);
  EXPECT_NE(ai::describe(ai::PdfFailure::over_limits).find("限定的时间和内存"), std::string::npos);

  // The next read, under the same limits, must still succeed: two pages joined by a blank line.
  const auto fine = ai::extract_pdf_text(make_pdf({"Still here", "Page two"}), tight);
  ASSERT_TRUE(std::holds_alternative<ai::PdfText>(fine));
  EXPECT_EQ(std::get<ai::PdfText>(fine).pages, 2);
  EXPECT_EQ(std::get<ai::PdfText>(fine).text, "Still here\n\nPage two");
}

TEST(PdfLimits, AHugePdfGivesItsTextCutAtTheLimit) {
  ai::PdfLimits small;
  small.max_text_bytes = 1001;
  // 100000 pages that share one content stream make a file over 10 MiB. The text is cut at exactly
  // 1001 bytes, yet the page count still covers all 100000 pages, and the text starts with the
  // line followed by a blank line.
  const std::string huge = many_pages_pdf(100000, "Lorem ipsum dolor");
  EXPECT_GT(huge.size(), 10u * 1024 * 1024);
  const auto read = ai::extract_pdf_text(huge, small);
  ASSERT_TRUE(std::holds_alternative<ai::PdfText>(read));
  const ai::PdfText& text = std::get<ai::PdfText>(read);
  EXPECT_EQ(text.pages, 100000);
  EXPECT_TRUE(text.cut);
  EXPECT_EQ(text.text.size(), 1001u);
  EXPECT_EQ(text.text.rfind("Lorem ipsum dolor\n\nLorem", 0), 0u);
}

}  // namespace
}  // namespace tessaro::service::testing
