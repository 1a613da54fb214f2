// Time of the one search over conversations and documents: the search over 5,000 conversations
// alone beside the same search that also looks through 1,000 documents, each query run in turn
// on both (median and 95th percentile); and the save of a 5 MB document with its text index
// update beside the save without it: the save as its caller waits for it (the update handed to
// the background indexer) and until the update is done. Called on the stores, the indexer and
// the search functions directly, on a throw-away database. Figures, not a test.
//
//   document-search [--conversations N] [--documents N] [--document-mb M] [--rounds R]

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

#include "ai/ai_store.hpp"
#include "ai/search_call.hpp"
#include "conversations/conversation_store.hpp"
#include "core/body_json.hpp"
#include "core/family.hpp"
#include "core/log.hpp"
#include "documents/background_indexer.hpp"
#include "documents/document_index.hpp"
#include "documents/document_search.hpp"
#include "documents/document_store.hpp"

namespace {

using namespace tessaro::service;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(share * values.size()));
  return values[at];
}

// Words of both scripts, picked by a fixed sequence so every run writes the same text.
const std::vector<std::string> kWords = {
    "西湖",   "预算",     "会议",    "旅行",   "学习",    "数据库", "模型",     "季度",
    "报告",   "代码",     "测试",    "发布",   "计划",    "客户",   "合同",     "设计",
    "budget", "meeting",  "release", "travel", "machine", "report", "database", "review",
    "design", "customer", "roadmap", "kernel", "python",  "rust",   "lambda",   "index"};

struct Sequence {
  uint64_t state = 12345;
  size_t next(size_t below) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<size_t>(state >> 33) % below;
  }
};

std::string sentence(Sequence& seq, size_t words) {
  std::string text;
  for (size_t i = 0; i < words; ++i) {
    if (i > 0) text += ' ';
    text += kWords[seq.next(kWords.size())];
    text += std::to_string(seq.next(100));
  }
  return text;
}

json paragraph(const std::string& text) {
  return {{"type", "p"}, {"children", json::array({{{"text", text}}})}};
}

// About `megabytes` MB as the editor writes a document: 2,000 paragraphs of mixed text (the
// first holding `marker`, so each save's text differs) and one large image as a data URL.
std::string big_document(size_t megabytes, const std::string& marker) {
  json blocks = json::array({paragraph(marker)});
  for (int i = 0; i < 2000; ++i) {
    blocks.push_back(paragraph("第 " + std::to_string(i) + " 段：Some text, 更多的文字 and more"));
  }
  const size_t so_far = blocks.dump().size();
  std::string image = "data:image/png;base64,";
  while (image.size() + so_far + 200 < megabytes * 1024 * 1024) {
    image += "iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB";
  }
  blocks.push_back({{"type", "img"}, {"url", image}, {"children", json::array({{{"text", ""}}})}});
  return blocks.dump();
}

}  // namespace

int main(int argc, char** argv) {
  int conversations = 5000;
  int document_count = 1000;
  size_t document_mb = 5;
  int rounds = 15;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--conversations")) conversations = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--documents")) document_count = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--document-mb")) document_mb = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
  }

  const auto dir = std::filesystem::temp_directory_path() /
                   ("tessaro-bench-document-search-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  int status = 0;
  {
    auto database = storage::Database::open(dir / "bench.db");
    database->migrate(migrations_of(all_families()));
    database->write([](storage::Transaction& tx) {
      tx.exec("INSERT INTO users (id, phone, created_at) VALUES (1, '13800000001', 0)");
    });
    Logger log(dir / "bench.log", false);
    auto chats = conversations::make_sqlite_conversation_store(*database);
    auto ai_store = ai::make_sqlite_ai_store(*database);
    auto documents = documents::make_sqlite_document_store(*database);
    std::shared_ptr<documents::DocumentIndex> index =
        documents::make_sqlite_document_index(*database);
    const int64_t user = 1;

    Sequence seq;
    const auto seeding = Clock::now();
    for (int i = 0; i < conversations; ++i) {
      const std::string question = sentence(seq, 12);
      const std::string answer = sentence(seq, 60);
      chats->create(user, {"对话 " + std::to_string(i)},
                    {{"user", question, json(question).dump(), "", false},
                     {"assistant", answer, json(answer).dump(), "", false}},
                    i);
    }
    for (int i = 0; i < document_count; ++i) {
      const int64_t id = *documents->create(user, {"文档 " + std::to_string(i)}, i);
      json blocks = json::array();
      for (int p = 0; p < 20; ++p) blocks.push_back(paragraph(sentence(seq, 20)));
      const std::string content = blocks.dump();
      documents->save_content(user, id, content, i + 1);
      documents::index_queued(*index, log, user, 1);
    }
    const double seed_s = std::chrono::duration<double>(Clock::now() - seeding).count();

    // Keywords of one and two terms; each runs on both searches in turn.
    std::vector<std::string> keywords;
    for (size_t i = 0; i < 10; ++i) keywords.push_back(kWords[(i * 7) % kWords.size()]);
    for (size_t i = 0; i < 10; ++i) {
      keywords.push_back(kWords[(i * 5) % kWords.size()] + " " +
                         kWords[(i * 11 + 3) % kWords.size()]);
    }
    std::vector<double> alone, both;
    size_t found_documents = 0;
    for (int r = 0; r < rounds; ++r) {
      for (const std::string& keyword : keywords) {
        auto start = Clock::now();
        const auto messages = ai::text_matches(*ai_store, user, keyword);
        alone.push_back(ms_since(start));
        start = Clock::now();
        const auto with_messages = ai::text_matches(*ai_store, user, keyword);
        const auto with_documents =
            documents::document_matches(*index, log, user, keyword, ai::kMaxMatches);
        both.push_back(ms_since(start));
        found_documents += with_documents.size();
        if (messages.empty() || with_messages.size() != messages.size()) status = 1;
      }
    }

    // The save as the route does it (the content found in the body as sent and stored as it is),
    // without the index and with the background indexer, in turn; each save's text differs by
    // its first paragraph. With the indexer, the time its caller waits and the time until the
    // text is in the index.
    const int64_t big = *documents->create(user, {"大文档"}, 0);
    std::vector<double> plain, handed, indexed;
    int64_t stamp = 1'000'000;
    size_t content_bytes = 0;
    std::string last_marker;
    {
      documents::BackgroundIndexer indexer(index, log);
      for (int r = 0; r < rounds; ++r) {
        for (bool with_index : {false, true}) {
          char marker[32];
          std::snprintf(marker, sizeof marker, "版本 %08d", r * 2 + (with_index ? 1 : 0));
          const std::string body = "{\"view_id\":" + std::to_string(big) +
                                   ",\"view_content\":" + big_document(document_mb, marker) + "}";
          content_bytes = body.size();
          if (with_index) last_marker = marker;
          const auto start = Clock::now();
          const auto parsed = parse_body(body, kMaxBodyDepth, "view_content");
          const std::string_view content = *std::get<Body>(parsed).raw;
          documents->save_content(user, big, content, ++stamp);
          if (!with_index) {
            plain.push_back(ms_since(start));
            continue;
          }
          indexer.saved(user);
          handed.push_back(ms_since(start));
          indexer.wait_until_idle();
          indexed.push_back(ms_since(start));
        }
      }
    }
    // Looked up in the index itself: a search would first index what is still queued.
    const bool big_found = !index->containing(user, last_marker, 1).empty();
    if (!big_found) status = 1;

    const double alone_p50 = percentile(alone, 0.5), alone_p95 = percentile(alone, 0.95);
    const double both_p50 = percentile(both, 0.5), both_p95 = percentile(both, 0.95);
    const double plain_p50 = percentile(plain, 0.5), handed_p50 = percentile(handed, 0.5),
                 indexed_p50 = percentile(indexed, 0.5);
    std::printf("seeded %d conversations (2 messages each) and %d documents in %.2f s\n",
                conversations, document_count, seed_s);
    std::printf("%zu searches of %zu keywords on each side; %.1f documents found per search\n",
                alone.size(), keywords.size(), double(found_documents) / both.size());
    std::printf("search, conversations alone:       median %8.3f ms   p95 %8.3f ms\n", alone_p50,
                alone_p95);
    std::printf(
        "search, conversations + documents: median %8.3f ms   p95 %8.3f ms"
        "   = %.2f x / %.2f x\n",
        both_p50, both_p95, both_p50 / alone_p50, both_p95 / alone_p95);
    std::printf("save a %.1f MB document without the index: median %8.3f ms\n",
                content_bytes / 1048576.0, plain_p50);
    std::printf(
        "save a %.1f MB document with the index:    median %8.3f ms   = %.2f x"
        "   (its text indexed %8.3f ms after the save began)\n",
        content_bytes / 1048576.0, handed_p50, handed_p50 / plain_p50, indexed_p50);
    std::printf("the last save indexed by the indexer is found by its text: %s\n",
                big_found ? "yes" : "NO");
  }
  std::filesystem::remove_all(dir);
  return status;
}
