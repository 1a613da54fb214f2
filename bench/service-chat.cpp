// The service's own time per chat call (/api/vip/ai/chats) with a vendor that answers at
// once, in a conversation of 1,000 messages beside an empty conversation and beside the bare
// vendor round trip, all in one run. Figures, not a test.
//
//   service-chat [--calls N] [--rounds R] [--history M]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ai/openai_client.hpp"
#include "ai_fake_vendor.hpp"
#include "bench_service.hpp"

namespace {

using namespace tessaro::service;
namespace bench = tessaro::bench;
using bench::median;
using bench::median_ms;
using nlohmann::json;

// Wraps the service core and one sign-in token. Each call builds a POST request with the body
// serialized, adds a bearer header only when the token is non-empty, and parses the reply body as
// JSON, so a reply that is not JSON makes json::parse throw.
struct Client {
  Service& core;
  std::string token;
  json call(const std::string& path, const json& body) const {
    Request request{"POST", path, {}, body.dump()};
    if (!token.empty()) request.headers["authorization"] = "Bearer " + token;
    return json::parse(core.handle(request).body);
  }
};

// A conversation titled so that no title is asked for, with `history` earlier messages.
int64_t conversation(const Client& client, int history) {
  // Builds `history` records that alternate starting with the user. For example, a history of
  // 1,000 gives 500 user and 500 assistant messages, the last one (i = 999) an assistant's. Each
  // text is a prefix, its index and 100 repeated letters. A history of 0 stores an empty
  // conversation.
  json records = json::array();
  for (int i = 0; i < history; ++i) {
    const bool user = i % 2 == 0;
    const std::string text = std::string(user ? "问题 " : "回答 ") + std::to_string(i) + "：" +
                             std::string(100, user ? 'q' : 'a');
    records.push_back({{"role", user ? "user" : "assistant"},
                       {"message_html", "<p>" + text + "</p>"},
                       {"content", text}});
  }
  return client.call("/api/vip/lumo_chat/add_chat", {{"chat_title", "基准"},
                                                     {"chat_content", records},
                                                     {"is_open", 0},
                                                     {"is_favorite", 0}})["chat_id"];
}

// One user message whose content is an array of text parts, not streamed, bound to the
// conversation `chat_id`.
json chat_body(int64_t chat_id) {
  return {{"model", "bench-model"},
          {"messages",
           {{{"role", "user"},
             {"content",
              {{{"type", "text"}, {"text", "请写一个快速排序并解释复杂度 $O(n\\log n)$"}}}}}}},
          {"stream", false},
          {"chat_id", chat_id}};
}

}  // namespace

int main(int argc, char** argv) {
  int calls = 100;
  int rounds = 3;
  int history = 1000;
  // Reads flags in pairs; `i + 1 < argc` ignores a trailing flag that has no value. A non-numeric
  // value reads as 0, which clamps calls and rounds to 1 and history to 0. An unknown flag is
  // skipped together with the argument after it.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--calls")) calls = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--history")) history = std::max(0, std::atoi(argv[i + 1]));
  }

  tessaro::service::testing::FakeVendor vendor;
  // The fake vendor answers every request with this canned reply: status 200 and a markdown body
  // with a code block, a table and formulas.
  vendor.answer({200,
                 "快速排序：\n\n```cpp\nvoid qs(int* a, int n) { /* ... */ }\n```\n\n"
                 "| 情况 | 复杂度 |\n|---|---|\n| 平均 | $O(n\\log n)$ |\n| 最坏 | $O(n^2)$ |\n",
                 "",
                 "",
                 {}});

  auto fixture = bench::open_bench_service("tessaro-bench-chat");
  const Client client{*fixture.core, bench::sign_in(fixture, "13800138000")};
  // Registers a provider at the fake vendor's URL, then a model whose `model_provider` names that
  // provider, so chat_body's "bench-model" is tied to it.
  client.call("/api/vip/lumo_chat/create_provider", {{"provider", "bench"},
                                                     {"provider_name", "Bench"},
                                                     {"key", "sk-bench"},
                                                     {"baseurl", vendor.base_url()},
                                                     {"IsContentArray", 1}});
  client.call("/api/vip/lumo_chat/create_model", {{"model_label", "bench-model"},
                                                  {"model_value", "bench-model"},
                                                  {"model_type", "openai"},
                                                  {"model_provider", "bench"}});
  // A single untimed chat call checks the setup. A missing Status reads as 0, so any reply other
  // than 200 is printed and ends the run with 1 before any figure is printed.
  const json probe = client.call("/api/vip/ai/chats", chat_body(conversation(client, 0)));
  if (probe.value("Status", 0) != 200) {
    std::fprintf(stderr, "chat call failed: %s\n", probe.dump().c_str());
    return 1;
  }

  // Endpoint for calling the vendor straight from the bench, without the service, as the baseline.
  tessaro::service::ai::VendorEndpoint endpoint;
  endpoint.base_url = vendor.base_url();
  endpoint.api_key = "sk-bench";
  endpoint.private_network_allowed = true;  // the fake vendor listens on loopback
  const std::vector<tessaro::service::ai::ChatMessage> direct = {{"user", "hi"}};
  // The request a long conversation makes: a full context window of earlier messages.
  std::vector<tessaro::service::ai::ChatMessage> full;
  // Builds 40 alternating messages of 150 characters, then the final "hi": 41 messages in all.
  for (int i = 0; i < 40; ++i) {
    full.push_back({i % 2 == 0 ? "user" : "assistant", std::string(150, i % 2 == 0 ? 'q' : 'a')});
  }
  full.push_back({"user", "hi"});

  // Rounds alternate the kinds so that drift of the machine touches all alike.
  std::vector<double> bare, bare_full, trivial, empty, long_chat;
  for (int r = 0; r < rounds; ++r) {
    bare.push_back(median_ms(calls, [&](int) {
      tessaro::service::ai::complete_chat(endpoint, "bench-model", direct, {});
    }));
    bare_full.push_back(median_ms(calls, [&](int) {
      tessaro::service::ai::complete_chat(endpoint, "bench-model", full, {});
    }));
    trivial.push_back(
        median_ms(calls, [&](int) { client.call("/api/vip/user_profile", json::object()); }));
    // These conversations are created before the clock starts. Each timed call of this kind gets
    // one of its own (index i of `calls`), so no two timed calls share a conversation.
    std::vector<int64_t> fresh;
    for (int i = 0; i < calls; ++i) fresh.push_back(conversation(client, 0));
    empty.push_back(
        median_ms(calls, [&](int i) { client.call("/api/vip/ai/chats", chat_body(fresh[i])); }));
    // One long conversation is created per round and is reused by every call of that round.
    const int64_t big = conversation(client, history);
    long_chat.push_back(
        median_ms(calls, [&](int) { client.call("/api/vip/ai/chats", chat_body(big)); }));
  }
  fixture.close();

  // Each figure is the median of the per-round medians.
  const double vendor_ms = median(bare);
  const double empty_ms = median(empty);
  const double long_ms = median(long_chat);
  const double vendor_full_ms = median(bare_full);
  std::printf("%d calls per kind, %d rounds, medians\n", calls, rounds);
  std::printf("vendor round trip alone (loopback, instant answer): %8.3f ms\n", vendor_ms);
  std::printf("vendor round trip, 40 earlier messages:             %8.3f ms\n", vendor_full_ms);
  std::printf("trivial call (/api/vip/user_profile):              %8.3f ms\n", median(trivial));
  // The service's own time subtracts the matching vendor trip. For example, 2.5 ms for the chat
  // call minus 0.4 ms for the vendor trip prints 2.100. The long conversation is measured against
  // the 40-message trip instead.
  std::printf(
      "chat call, empty conversation:                     %8.3f ms (service's own %.3f ms)\n",
      empty_ms, empty_ms - vendor_ms);
  std::printf(
      "chat call, conversation of %4d messages:          %8.3f ms (service's own %.3f ms)\n",
      history, long_ms, long_ms - vendor_full_ms);
  std::printf("ratio %d-message / empty conversation: %.2f\n", history, long_ms / empty_ms);
  return 0;
}
