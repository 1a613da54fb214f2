// Time of the data paths on large records, called on the service core directly: the history of
// a user with 10,000 conversations, and saving and opening a 5 MB document, each beside a
// trivial authenticated call (the profile read) measured in the same run. Figures, not a test.
//
//   service-data [--conversations N] [--document-mb M] [--rounds R]

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench_service.hpp"

namespace {

using namespace tessaro::service;
namespace bench = tessaro::bench;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// The whole reply body, a streamed one included.
std::string body_of(const Response& response) {
  if (!response.stream) return response.body;
  std::string body;
  response.stream([&body](std::string_view chunk) {
    body.append(chunk);
    return true;
  });
  return body;
}

struct Caller {
  Service& core;
  std::string token;

  std::string raw(const std::string& path, const std::string& body) const {
    Request request{"POST", path, {}, body};
    if (!token.empty()) request.headers["authorization"] = "Bearer " + token;
    return body_of(core.handle(request));
  }
  json operator()(const std::string& path, const json& body) const {
    return json::parse(raw(path, body.dump()));
  }
};

// Median milliseconds of `rounds` runs of `work`, which must return the reply's size.
template <typename Work>
double median_ms(int rounds, Work&& work, size_t* bytes = nullptr) {
  return bench::median_ms(rounds, [&](int) {
    const size_t size = work();
    if (bytes != nullptr) *bytes = size;
  });
}

// A document of about `megabytes` MB as the editor writes one: paragraphs of mixed text and
// one large image stored as a data URL.
std::string document_of(size_t megabytes) {
  const size_t target = megabytes * 1024 * 1024;
  json blocks = json::array();
  for (int i = 0; i < 2000; ++i) {
    blocks.push_back(
        {{"type", i % 10 == 0 ? "h2" : "p"},
         {"id", "b" + std::to_string(i)},
         {"children",
          json::array({{{"text", "第 " + std::to_string(i) + " 段：Some text, "}, {"bold", true}},
                       {{"text", "更多的文字 and more words for the paragraph."}}})}});
  }
  const size_t so_far = blocks.dump().size();
  std::string image = "data:image/png;base64,";
  while (image.size() + so_far + 200 < target) image += "iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB";
  blocks.push_back({{"type", "img"}, {"url", image}, {"children", json::array({{{"text", ""}}})}});
  blocks.push_back({{"type", "p"}, {"children", json::array({{{"text", ""}}})}});
  return blocks.dump();
}

}  // namespace

int main(int argc, char** argv) {
  int conversations = 10000;
  size_t document_mb = 5;
  int rounds = 15;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--conversations")) conversations = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--document-mb")) document_mb = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
  }

  auto fixture = bench::open_bench_service("tessaro-bench-data");
  const Caller call{*fixture.core, bench::sign_in(fixture, "13800138001")};

  const auto seeding = Clock::now();
  for (int i = 0; i < conversations; ++i) {
    call("/api/vip/lumo_chat/add_chat", {{"chat_title", "对话 " + std::to_string(i)},
                                         {"chat_content", json::array()},
                                         {"is_open", 0},
                                         {"is_favorite", i % 20 == 0 ? 1 : 0}});
  }
  const double seed_s = std::chrono::duration<double>(Clock::now() - seeding).count();
  const int64_t view_id =
      call("/api/vip/lumo_note/create_view",
           {{"name", "大文档"}, {"layout", "default"}, {"parent_view_id", 1}})["view_id"];
  const std::string content = document_of(document_mb);
  const std::string save_body =
      "{\"view_id\":" + std::to_string(view_id) + ",\"view_content\":" + content + "}";
  const std::string open_body = json{{"view_id", view_id}}.dump();

  const auto trivial = [&] { return call.raw("/api/vip/user_profile", "{}").size(); };
  median_ms(3, trivial);  // warm-up
  size_t history_bytes = 0, save_bytes = 0, open_bytes = 0;
  const double trivial_ms = median_ms(rounds * 10, trivial);
  const double history_ms = median_ms(
      rounds, [&] { return call.raw("/api/vip/lumo_chat/get_chat_history", "{}").size(); },
      &history_bytes);
  const double save_ms = median_ms(
      rounds,
      [&] { return call.raw("/api/vip/lumo_note/update_document_content", save_body).size(); },
      &save_bytes);
  const double open_ms = median_ms(
      rounds, [&] { return call.raw("/api/vip/lumo_note/open_view", open_body).size(); },
      &open_bytes);
  const double trivial_again_ms = median_ms(rounds * 10, trivial);

  const bool intact =
      call.raw("/api/vip/lumo_note/open_view", open_body).find(content) != std::string::npos;
  fixture.close();

  const double base = (trivial_ms + trivial_again_ms) / 2;
  std::printf("seeded %d conversations in %.2f s; median of %d rounds\n", conversations, seed_s,
              rounds);
  std::printf("trivial call (/api/vip/user_profile):          %9.3f ms\n", base);
  std::printf("history of %d conversations (%.1f MB reply):  %9.3f ms  = %7.1f x trivial\n",
              conversations, history_bytes / 1048576.0, history_ms, history_ms / base);
  std::printf("save a %.1f MB document:                        %9.3f ms  = %7.1f x trivial\n",
              content.size() / 1048576.0, save_ms, save_ms / base);
  std::printf("open a %.1f MB document (%.1f MB reply):        %9.3f ms  = %7.1f x trivial\n",
              content.size() / 1048576.0, open_bytes / 1048576.0, open_ms, open_ms / base);
  std::printf("opened content identical to the saved text: %s\n", intact ? "yes" : "NO");
  (void)save_bytes;
  return intact ? 0 : 1;
}
