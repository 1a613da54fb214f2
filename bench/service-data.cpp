// Time of the data paths on large records, called on the service core directly as a front-end
// calls it (request text in, reply text out: parse, sign-in check, store, reply), each beside
// what SQLite alone needs for the same data, measured in the same run with the rounds
// interleaved so that a busy machine slows both alike:
//   - the history of a user with 10,000 conversations, beside reading those rows with the
//     SQLite API and writing the same JSON with the same JSON library;
//   - saving and opening a 5 MB document, beside a plain copy of its bytes into and out of a
//     table of the same database file. The save is timed until its reply, as its caller waits;
//     its search index is updated after it, off the clock, before the next call begins.
// A trivial authenticated call (the profile read) is printed too. Figures, not a test.
//
//   service-data [--conversations N] [--document-mb M] [--rounds R]

#include <sqlite3.h>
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
#include "records/iso_time.hpp"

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

// Requests built before the clock starts, as a front-end hands them over.
struct Caller {
  Service& core;
  std::string token;

  Request request(const std::string& path, std::string body) const {
    Request request{"POST", path, {}, std::move(body)};
    if (!token.empty()) request.headers["authorization"] = "Bearer " + token;
    return request;
  }
  std::string raw(const std::string& path, const std::string& body) const {
    return body_of(core.handle(request(path, body)));
  }
  json operator()(const std::string& path, const json& body) const {
    return json::parse(raw(path, body.dump()));
  }
};

// A connection of its own to the service's database file, set up as the service sets up its
// own (the file is in WAL mode already; synchronous=NORMAL), for the baselines: what SQLite
// and the JSON library alone need for the same rows and bytes.
class PlainSqlite {
 public:
  explicit PlainSqlite(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      fail("open");
    }
    sqlite3_busy_timeout(m_db, 10000);
    exec("PRAGMA synchronous=NORMAL");
    exec("CREATE TABLE IF NOT EXISTS plain_copy (id INTEGER PRIMARY KEY, content TEXT NOT NULL)");
    m_history = prepare(
        "SELECT id, title, model_name, model_type, is_favorite, created_at, active_at "
        "FROM conversations WHERE user_id = ? ORDER BY active_at DESC, id DESC");
    m_copy_in = prepare("INSERT OR REPLACE INTO plain_copy (id, content) VALUES (1, ?)");
    m_copy_out = prepare("SELECT content FROM plain_copy WHERE id = 1");
    m_queued = prepare("SELECT 1 FROM document_search_queue LIMIT 1");
    sqlite3_stmt* owner = prepare("SELECT user_id FROM conversations LIMIT 1");
    if (sqlite3_step(owner) == SQLITE_ROW) m_user = sqlite3_column_int64(owner, 0);
    sqlite3_finalize(owner);
  }
  ~PlainSqlite() {
    for (auto* statement : {m_history, m_copy_in, m_copy_out, m_queued}) {
      sqlite3_finalize(statement);
    }
    sqlite3_close(m_db);
  }
  PlainSqlite(const PlainSqlite&) = delete;
  PlainSqlite& operator=(const PlainSqlite&) = delete;

  // The history reply as a program with only SQLite and the JSON library would write it.
  std::string history() {
    json chats = json::array();
    sqlite3_bind_int64(m_history, 1, m_user);
    while (sqlite3_step(m_history) == SQLITE_ROW) {
      chats.push_back({{"chat_id", sqlite3_column_int64(m_history, 0)},
                       {"chat_title", text(m_history, 1)},
                       {"model_name", text(m_history, 2)},
                       {"model_type", text(m_history, 3)},
                       {"is_favorite", sqlite3_column_int64(m_history, 4) != 0 ? 1 : 0},
                       {"created_time", records::iso_time(sqlite3_column_int64(m_history, 5))},
                       {"updated_time", records::iso_time(sqlite3_column_int64(m_history, 6))}});
    }
    sqlite3_reset(m_history);
    const json reply{{"Status", 200}, {"Message", ""}, {"Chats", std::move(chats)}};
    return reply.dump(-1, ' ', false, json::error_handler_t::replace);
  }

  // One transaction that stores the bytes as they are.
  void copy_in(std::string_view bytes) {
    exec("BEGIN IMMEDIATE");
    sqlite3_bind_text64(m_copy_in, 1, bytes.data(), bytes.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (sqlite3_step(m_copy_in) != SQLITE_DONE) fail("copy in");
    sqlite3_reset(m_copy_in);
    exec("COMMIT");
  }
  // Waits until the service's background indexer has taken every saved content off its queue,
  // then moves the write-ahead log into the file, so that neither side's write pays for the
  // other's.
  void settle() {
    while (true) {
      exec("BEGIN");
      const bool empty = sqlite3_step(m_queued) != SQLITE_ROW;
      sqlite3_reset(m_queued);
      exec("COMMIT");
      if (empty) break;
      ::usleep(1000);
    }
    exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  std::string copy_out() {
    exec("BEGIN");
    if (sqlite3_step(m_copy_out) != SQLITE_ROW) fail("copy out");
    std::string bytes = text(m_copy_out, 0);
    sqlite3_reset(m_copy_out);
    exec("COMMIT");
    return bytes;
  }

 private:
  [[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "baseline %s: %s\n", what, sqlite3_errmsg(m_db));
    std::exit(2);
  }
  void exec(const char* sql) {
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
  }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK) {
      fail(sql);
    }
    return statement;
  }
  static std::string text(sqlite3_stmt* row, int column) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return bytes == nullptr ? std::string() : std::string(bytes, sqlite3_column_bytes(row, column));
  }

  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_history = nullptr;
  sqlite3_stmt* m_copy_in = nullptr;
  sqlite3_stmt* m_copy_out = nullptr;
  sqlite3_stmt* m_queued = nullptr;
  int64_t m_user = 0;
};

// Medians of a service path and its baseline, their rounds taken in turn.
struct Pair {
  double service_ms = 0;
  double baseline_ms = 0;
};
// `settle`, untimed, runs after each call of either: work the service goes on with after its
// reply (the search index of a saved document) must not land on the next call's clock, and each
// starts with the same state of the database file.
template <typename Service, typename Baseline, typename Settle = void (*)()>
Pair interleaved(
    int rounds, Service&& service, Baseline&& baseline, Settle settle = [] {}) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> ours, theirs;
  const auto time = [](auto&& work) {
    const auto started = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  };
  for (int i = 0; i < rounds; ++i) {
    theirs.push_back(time(baseline));
    settle();
    ours.push_back(time(service));
    settle();
  }
  return {bench::median(ours), bench::median(theirs)};
}

void print_pair(const char* what, const Pair& pair) {
  std::printf("%-46s %9.3f ms  baseline %9.3f ms  = %5.2f x\n", what, pair.service_ms,
              pair.baseline_ms, pair.service_ms / pair.baseline_ms);
}

json paragraph(int i) {
  return {{"type", i % 10 == 0 ? "h2" : "p"},
          {"id", "b" + std::to_string(i)},
          {"children",
           json::array({{{"text", "第 " + std::to_string(i) + " 段：Some text, "}, {"bold", true}},
                        {{"text", "更多的文字 and more words for \"the\" paragraph.\n"}}})}};
}

// A document of about `megabytes` MB as the editor writes one: 2,000 paragraphs of mixed text
// and one large image stored as a data URL, or (`text_only`) paragraphs alone, some 30,000 of
// them, which is what makes a full parse costly.
std::string document_of(size_t megabytes, bool text_only) {
  const size_t target = megabytes * 1024 * 1024;
  json blocks = json::array();
  size_t size = 0;
  for (int i = 0; text_only ? size + 200 < target : i < 2000; ++i) {
    blocks.push_back(paragraph(i));
    size += blocks.back().dump().size() + 1;
  }
  if (!text_only) {
    std::string image = "data:image/png;base64,";
    while (image.size() + size + 200 < target) image += "iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB";
    blocks.push_back(
        {{"type", "img"}, {"url", image}, {"children", json::array({{{"text", ""}}})}});
  }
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
    call("/api/vip/lumo_chat/add_chat", {{"chat_title", "对话 \"" + std::to_string(i) + "\""},
                                         {"chat_content", json::array()},
                                         {"is_open", 0},
                                         {"is_favorite", i % 20 == 0 ? 1 : 0}});
  }
  const double seed_s = std::chrono::duration<double>(Clock::now() - seeding).count();
  PlainSqlite plain(fixture.dir / "tessaro.db");

  const auto trivial_request = call.request("/api/vip/user_profile", "{}");
  const auto trivial = [&] { return fixture.core->handle(trivial_request).body.size(); };
  const double trivial_ms = bench::median_ms(rounds * 10, [&](int) { trivial(); });

  const auto history_request = call.request("/api/vip/lumo_chat/get_chat_history", "{}");
  std::string history_reply, history_written;
  const Pair history = interleaved(
      rounds, [&] { history_reply = body_of(fixture.core->handle(history_request)); },
      [&] { history_written = plain.history(); });
  std::printf(
      "seeded %d conversations in %.2f s; medians of %d rounds, each path in turn with "
      "its baseline\n",
      conversations, seed_s, rounds);
  std::printf("%-46s %9.3f ms\n", "trivial call (/api/vip/user_profile)", trivial_ms);
  const std::string history_label = "history of " + std::to_string(conversations) +
                                    " conversations (" +
                                    std::to_string(history_reply.size() / 1024) + " KB)";
  print_pair(history_label.c_str(), history);
  std::printf("  baseline: the rows read with the SQLite API, the JSON written with nlohmann\n");
  bool intact = history_reply == history_written;
  std::printf("  history reply identical to the baseline's JSON: %s\n",
              history_reply == history_written ? "yes" : "NO");

  for (const bool text_only : {false, true}) {
    const int64_t view_id =
        call("/api/vip/lumo_note/create_view",
             {{"name", "大文档"}, {"layout", "default"}, {"parent_view_id", 1}})["view_id"];
    // Each round saves a new version, as an editor's saves do: a paragraph of its own in front,
    // so the size changes and the database cannot keep the old pages as they are.
    const std::string document = document_of(document_mb, text_only);
    std::vector<std::string> versions;
    std::vector<Request> save_requests;
    for (int r = 0; r < rounds; ++r) {
      versions.push_back(
          "[" +
          json{{"type", "p"},
               {"children", json::array({{{"text", "版本 " + std::string(r + 1, '*')}}})}}
              .dump() +
          "," + document.substr(1));
      save_requests.push_back(call.request("/api/vip/lumo_note/update_document_content",
                                           "{\"view_id\":" + std::to_string(view_id) +
                                               ",\"view_content\":" + versions.back() + "}"));
    }
    const std::string& content = versions.back();
    size_t saving = 0, copying = 0;
    const auto open_request =
        call.request("/api/vip/lumo_note/open_view", json{{"view_id", view_id}}.dump());
    std::string saved, opened, copied;
    const Pair save = interleaved(
        rounds, [&] { saved = body_of(fixture.core->handle(save_requests[saving++])); },
        [&] { plain.copy_in(versions[copying++]); }, [&] { plain.settle(); });
    const Pair open = interleaved(
        rounds, [&] { opened = body_of(fixture.core->handle(open_request)); },
        [&] { copied = plain.copy_out(); });
    const char* kind = text_only ? "text only" : "one image";
    char label[96];
    std::snprintf(label, sizeof label, "save a %.1f MB document (%s)", content.size() / 1048576.0,
                  kind);
    print_pair(label, save);
    std::snprintf(label, sizeof label, "open it (%.1f MB reply)", opened.size() / 1048576.0);
    print_pair(label, open);
    const bool same = json::parse(saved)["Status"] == 200 && copied == content &&
                      opened.find(content) != std::string::npos;
    std::printf(
        "  baseline: the bytes into and out of a table of the same file; "
        "opened content identical to the saved text: %s\n",
        same ? "yes" : "NO");
    intact = intact && same;
  }
  fixture.close();
  return intact ? 0 : 1;
}
