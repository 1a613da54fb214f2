// What a vendor call may reach and send: the address classes refused without the operator's
// leave (judged on the address connected to), header values with control characters, and the
// caps on calls at once.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "ai/network_address.hpp"
#include "ai/openai_client.hpp"
#include "ai/vendor_gate.hpp"
#include "ai_fake_vendor.hpp"

namespace tessaro::service::ai {
namespace {

using namespace std::chrono_literals;
using testing::FakeVendor;

TEST(NetworkAddress, EveryNonPublicRangeIsNamedAndPublicOnesPass) {
  const struct {
    const char* address;
    NetworkKind kind;
  } cases[] = {
      {"8.8.8.8", NetworkKind::public_internet},
      {"2606:4700:4700::1111", NetworkKind::public_internet},
      {"::ffff:8.8.8.8", NetworkKind::public_internet},
      // Proxies in fake-IP mode hand out this benchmarking range for every public name.
      {"198.18.0.1", NetworkKind::public_internet},
      {"127.0.0.1", NetworkKind::loopback},
      {"127.255.255.254", NetworkKind::loopback},
      {"::1", NetworkKind::loopback},
      {"0.0.0.0", NetworkKind::unspecified},
      {"::", NetworkKind::unspecified},
      {"169.254.169.254", NetworkKind::link_local},
      {"fe80::1", NetworkKind::link_local},
      {"febf::1", NetworkKind::link_local},
      {"10.0.0.1", NetworkKind::private_network},
      {"172.16.0.1", NetworkKind::private_network},
      {"172.31.255.255", NetworkKind::private_network},
      {"172.15.255.255", NetworkKind::public_internet},
      {"172.32.0.1", NetworkKind::public_internet},
      {"192.168.1.1", NetworkKind::private_network},
      {"100.64.0.1", NetworkKind::private_network},
      {"100.127.255.255", NetworkKind::private_network},
      {"100.128.0.1", NetworkKind::public_internet},
      {"fd12:3456::1", NetworkKind::private_network},
      {"fc00::1", NetworkKind::private_network},
      {"fec0::1", NetworkKind::private_network},
      {"224.0.0.1", NetworkKind::multicast_or_reserved},
      {"255.255.255.255", NetworkKind::multicast_or_reserved},
      {"ff02::1", NetworkKind::multicast_or_reserved},
      // IPv4 carried in IPv6: mapped, the old compatible form, and NAT64.
      {"::ffff:127.0.0.1", NetworkKind::loopback},
      {"::ffff:10.1.2.3", NetworkKind::private_network},
      {"::ffff:169.254.169.254", NetworkKind::link_local},
      {"::192.168.0.1", NetworkKind::private_network},
      {"64:ff9b::a9fe:a9fe", NetworkKind::link_local},
      {"64:ff9b::808:808", NetworkKind::public_internet},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classify_address_text(c.address), c.kind) << c.address;
  }
  // A host name or malformed text gets no kind, so only literal addresses are classified here.
  EXPECT_EQ(classify_address_text("localhost"), std::nullopt);
  EXPECT_EQ(classify_address_text("10.0.0.1.5"), std::nullopt);
}

// Control characters, including tab, NUL, DEL and escape, make a header value unsafe; an empty
// value and non-ASCII text are kept.
TEST(HeaderValue, ControlCharactersAreUnsafeEverythingElseIsKept) {
  for (const char* safe : {"", "sk-abc_DEF.123", "org 1", "项目-中文", "~!@#$%^&*()"}) {
    EXPECT_TRUE(is_header_safe(safe)) << safe;
  }
  for (const std::string unsafe :
       {std::string("sk\r\nX-Evil: 1"), std::string("a\nb"), std::string("tab\there"),
        std::string("nul\0x", 5), std::string("del\x7f"), std::string("\x1b[31m")}) {
    EXPECT_FALSE(is_header_safe(unsafe)) << unsafe;
  }
}

class VendorGuard : public ::testing::Test {
 protected:
  VendorEndpoint endpoint(const std::string& base, bool private_allowed) {
    VendorEndpoint e;
    e.base_url = base;
    e.api_key = "sk-guard";
    e.private_network_allowed = private_allowed;
    return e;
  }
  std::variant<Completion, VendorError> ask(const VendorEndpoint& e) {
    return complete_chat(e, "m", {{"user", "hi"}}, {2000ms, 5000ms, {}});
  }
  std::string port() const {
    const std::string base = vendor.base_url();
    return base.substr(base.rfind(':') + 1, base.rfind('/') - base.rfind(':') - 1);
  }

  FakeVendor vendor;
};

TEST_F(VendorGuard, LoopbackIsRefusedBeforeConnectingUnlessAllowedWhateverTheSpelling) {
  const std::string path = ":" + port() + "/v1";
  // The name is resolved first and the address judged after, so no spelling gets round it.
  for (const std::string host : {"127.0.0.1", "localhost", "[::ffff:127.0.0.1]", "2130706433"}) {
    const std::string base = "http://" + host + path;
    // The count before the call shows the refused call sent nothing.
    const size_t before = vendor.requests().size();
    const auto refused = ask(endpoint(base, false));
    ASSERT_TRUE(std::holds_alternative<VendorError>(refused)) << host;
    const VendorError& error = std::get<VendorError>(refused);
    EXPECT_EQ(error.kind, VendorError::Kind::address_refused) << host << ": " << error.detail;
    EXPECT_NE(describe(error).find("本机地址"), std::string::npos) << describe(error);
    EXPECT_NE(describe(error).find("--allow-private-vendors"), std::string::npos);
    EXPECT_EQ(vendor.requests().size(), before) << host;  // nothing reached it

    const auto allowed = ask(endpoint(base, true));
    EXPECT_TRUE(std::holds_alternative<Completion>(allowed)) << host;
  }
  // Only the four allowed calls reached the fake, one per spelling.
  EXPECT_EQ(vendor.chat_requests().size(), 4u);
}

// Each case spoils one header value; both the chat and the embeddings call refuse before sending,
// so the fake records no request at all.
TEST_F(VendorGuard, HeaderValuesWithControlCharactersAreNeverSent) {
  const struct {
    const char* name;
    void (*spoil)(VendorEndpoint&);
  } cases[] = {
      {"key", [](VendorEndpoint& e) { e.api_key = "sk-1\r\nX-Injected: yes"; }},
      {"organization", [](VendorEndpoint& e) { e.organization = "org\n"; }},
      {"project", [](VendorEndpoint& e) { e.project = std::string("p\0q", 3); }},
  };
  for (const auto& c : cases) {
    VendorEndpoint e = endpoint(vendor.base_url(), true);
    c.spoil(e);
    const auto outcome = ask(e);
    ASSERT_TRUE(std::holds_alternative<VendorError>(outcome)) << c.name;
    EXPECT_EQ(std::get<VendorError>(outcome).kind, VendorError::Kind::bad_header) << c.name;
    const auto embedded = embed_texts(e, "m", {"x"}, {2000ms, 5000ms, {}});
    ASSERT_TRUE(std::holds_alternative<VendorError>(embedded)) << c.name;
  }
  EXPECT_TRUE(vendor.requests().empty());
}

// As the checks below bear out, {3, 2} allows three calls at once in all and two per user: user 1
// gets two, a third for user 1 is user_busy, user 2 takes the last slot, and user 3 finds the
// service busy.
TEST(VendorGate, CapsPerUserAndInAllThenFreesTheSlots) {
  VendorGate gate({3, 2});
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // Counts calls inside hold; start waits until its call is running, so each later check sees the
  // slots already taken.
  std::atomic<int> running{0};
  const auto hold = [&] {
    ++running;
    released.wait();
  };
  std::vector<std::future<std::optional<VendorGate::Refusal>>> held;
  const auto start = [&](int64_t user) {
    const int before = running.load();
    // Each held call runs on its own thread and blocks on released until the test lets it go.
    held.push_back(std::async(std::launch::async, [&, user] { return gate.run(user, hold); }));
    while (running.load() == before) std::this_thread::sleep_for(1ms);
  };
  start(1);
  start(1);
  // Refusals come at once: the call is not run and nothing waits.
  bool ran = false;
  EXPECT_EQ(gate.run(1, [&] { ran = true; }), VendorGate::Refusal::user_busy);
  start(2);
  EXPECT_EQ(gate.run(3, [&] { ran = true; }), VendorGate::Refusal::service_busy);
  EXPECT_FALSE(ran);
  EXPECT_NE(describe(VendorGate::Refusal::user_busy, gate.limits()).find("2 个"),
            std::string::npos);

  release.set_value();
  // A call that was let through returns no refusal once it ends, and its slot is free again for
  // the next call of user 1.
  for (auto& call : held) EXPECT_EQ(call.get(), std::nullopt);
  EXPECT_EQ(gate.run(1, [&] { ran = true; }), std::nullopt);
  EXPECT_TRUE(ran);
  // A call that throws frees its slot and the exception reaches the caller.
  for (int i = 0; i < 3; ++i) {
    // Three throws, more than the two per-user slots: a slot kept after a throw would turn the
    // third call into a refusal instead of the exception.
    EXPECT_THROW(gate.run(1, [] { throw std::runtime_error("boom"); }), std::runtime_error);
  }
}

// Four calls of one user, within a limit of four, must run together and on threads other than the
// caller's.
TEST(VendorGate, CallsRunOnTheGatesThreadsAtTheSameTime) {
  VendorGate gate({4, 4});
  const auto caller = std::this_thread::get_id();
  std::atomic<int> together{0};
  // Counts the calls that saw all four running at once; the deadline lets a gate that runs them in
  // turn fail the test instead of hanging.
  std::atomic<int> met{0};
  std::vector<std::future<void>> calls;
  for (int i = 0; i < 4; ++i) {
    calls.push_back(std::async(std::launch::async, [&] {
      gate.run(7, [&] {
        EXPECT_NE(std::this_thread::get_id(), caller);
        ++together;
        // Each call waits for all four: calls run one after another never get there.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (together.load() < 4 && std::chrono::steady_clock::now() < deadline) {
          std::this_thread::sleep_for(1ms);
        }
        if (together.load() == 4) ++met;
      });
    }));
  }
  // Waiting on each future makes sure every call has finished before met is read.
  for (auto& call : calls) call.get();
  EXPECT_EQ(met.load(), 4);
}

}  // namespace
}  // namespace tessaro::service::ai
