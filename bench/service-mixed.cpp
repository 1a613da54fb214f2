// The whole service program under a mixed load of signed-in users, on loopback: the history, a
// conversation's messages, opening a document, saving it and the search, in turn, from many
// clients at once, each on its own kept-open connection. Three configurations in one run:
// SQLite with one process, then PostgreSQL with one process and with two processes on the same
// database, the clients' calls shared round-robin between the two. Per configuration: calls per
// second, the median and 99th percentile, and every call not answered 200 (by HTTP or by the
// envelope's Status). The scaling from one PostgreSQL process to two, and PostgreSQL beside
// SQLite, are figures of the same run. Figures, not a test.
//
//   service-mixed --service PROGRAM --postgres ADDRESS [--seconds N] [--warmup N]
//                 [--users N] [--clients-per-user N]

#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "service_process.hpp"

namespace {

using nlohmann::json;
using tessaro::service::testing::ServiceProcess;
using tessaro::service::testing::share_key_file;
using tessaro::service::testing::status_of;
using Clock = std::chrono::steady_clock;

// Runs the whole service program in three configurations under many concurrent clients and prints
// throughput, latency and failures for each. For each configuration, `seed` fills a fresh process
// with users, chats and documents. `run_mix` then starts one `run_client` thread per client, each
// with its own `ClientResult`, so the threads share no mutable state. Afterwards it merges their
// timings and errors into `Figures`, which `print` writes out. The first PostgreSQL process is
// seeded once and kept running. Its key file is copied to the second process's directory before
// that process starts, and both PostgreSQL runs then reuse the same users and tokens.
struct Options {
  std::string service;
  std::string postgres;
  double seconds = 10;
  double warmup = 1;
  int users = 16;
  int clients_per_user = 4;
};

// Words the seeded messages and documents hold, so that the search finds something.
const std::vector<std::string> kKeywords = {"季度报告", "budget review", "发布计划", "latency"};

// kKinds is the count of call kinds and sizes the per-kind arrays, so the order of kKindNames must
// follow the order of the enumerators.
enum Kind { kHistory, kMessages, kOpen, kSave, kSearch, kKinds };
const char* const kKindNames[kKinds] = {"history", "messages", "open document", "save document",
                                        "search"};

// Picks each word by (seed*7 + i*3) % 10. For seed 1, word 0 is kWords[7] "notes" and word 1 is
// kWords[0] "季度报告", so different seeds give different but repeatable text.
std::string paragraph(int seed, int words) {
  static const char* const kWords[] = {"季度报告", "budget",   "review", "发布计划", "latency",
                                       "团队",     "document", "notes",  "会议",     "summary"};
  std::string text;
  for (int i = 0; i < words; ++i) {
    if (i > 0) text += ' ';
    text += kWords[(seed * 7 + i * 3) % 10];
  }
  return text;
}

// A document of about `kb` KB of paragraph blocks, the editor's own form.
json document_blocks(int seed, int kb) {
  // Blocks are added until the summed size of their serialized forms reaches kb*1024 bytes. The
  // last block pushes the total over, so a document is slightly larger than `kb` KB, and the
  // array's own brackets and commas are not counted.
  json blocks = json::array();
  size_t size = 0;
  for (int i = 0; size < static_cast<size_t>(kb) * 1024; ++i) {
    json block = {
        {"id", "b" + std::to_string(i)},
        {"type", "paragraph"},
        {"props", json::object()},
        {"content",
         {{{"type", "text"}, {"text", paragraph(seed + i, 24)}, {"styles", json::object()}}}},
        {"children", json::array()}};
    size += block.dump().size();
    blocks.push_back(std::move(block));
  }
  return blocks;
}

// One signed-in user's records: conversations to read and one document per client.
struct User {
  std::string token;
  std::vector<int64_t> chats;
  std::vector<int64_t> documents;
};

// Turns any reply whose status_of is not 200 into an exception carrying the whole reply, so
// seeding stops at the first failed call.
json must(const json& reply, const std::string& what) {
  if (status_of(reply) != 200) throw std::runtime_error(what + " failed: " + reply.dump());
  return reply;
}

User seed_user(const ServiceProcess& process, int index, int clients) {
  User user;
  char phone[32];
  // The user index is zero-padded to four digits, e.g. index 7 gives "13900000007", so each user
  // signs in with a distinct number while the index stays below 10000.
  std::snprintf(phone, sizeof phone, "1390000%04d", index);
  user.token = process.sign_in(phone);
  // Three chats of eight messages each, alternating between user and assistant roles, give the
  // history and messages calls something to read.
  for (int c = 0; c < 3; ++c) {
    json messages = json::array();
    for (int m = 0; m < 8; ++m) {
      const std::string text = paragraph(index + c + m, 30);
      messages.push_back({{"role", m % 2 == 0 ? "user" : "assistant"},
                          {"message_html", "<p>" + text + "</p>"},
                          {"content", text}});
    }
    const json made = must(process.post("/api/vip/lumo_chat/add_chat",
                                        {{"chat_title", "对话 " + std::to_string(c)},
                                         {"chat_content", std::move(messages)}},
                                        user.token),
                           "add_chat");
    user.chats.push_back(made["chat_id"].get<int64_t>());
  }
  // One document per client, each filled with about 8 KB, so that no two clients of the same user
  // save the same document.
  for (int d = 0; d < clients; ++d) {
    const json made = must(process.post("/api/vip/lumo_note/create_view",
                                        {{"name", "文档 " + std::to_string(d)}}, user.token),
                           "create_view");
    const int64_t id = made["view_id"].get<int64_t>();
    must(process.post("/api/vip/lumo_note/update_document_content",
                      {{"view_id", id}, {"view_content", document_blocks(index + d, 8)}},
                      user.token),
         "update_document_content");
    user.documents.push_back(id);
  }
  return user;
}

// The envelope's Status from the reply text, without building the whole reply.
int envelope_status(const std::string& body) {
  // Only the first occurrence is read. A reply without "Status" yields 0, which the caller counts
  // as an error. The offset 9 is the length of the searched text, and atoi stops at the first
  // non-digit.
  const size_t at = body.find("\"Status\":");
  if (at == std::string::npos) return 0;
  return std::atoi(body.c_str() + at + 9);
}

struct ClientResult {
  // Latencies are kept per kind so a p99 can be given for each kind. Errors are keyed by path plus
  // reason, so repeats of the same failure add up instead of being listed again.
  std::vector<double> ms[kKinds];
  std::map<std::string, long> errors;
};

struct Figures {
  double calls_per_second = 0;
  double p50 = 0;
  double p99 = 0;
  double kind_p99[kKinds] = {};
  long errors = 0;
  std::map<std::string, long> error_kinds;
};

// Nearest-rank percentile, which sorts the caller's vector in place. With 200 values and p = 0.99,
// rank is 198 and index 197 is returned. An empty vector gives 0.
double percentile(std::vector<double>& values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size())));
  return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

// One client: its own kept-open connection to each process, its calls shared between them in
// turn. Calls that begin before the warm-up ends are not counted.
void run_client(const std::vector<const ServiceProcess*>& processes, const User& user,
                int64_t document, int number, Clock::time_point counted_from,
                Clock::time_point until, ClientResult& result) {
  // One connection per process. With two processes, even-numbered calls go to the first process
  // and odd-numbered calls go to the second.
  std::vector<std::unique_ptr<httplib::Client>> clients;
  for (const ServiceProcess* process : processes) {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", process->port());
    client->set_keep_alive(true);
    client->set_read_timeout(std::chrono::seconds(30));
    clients.push_back(std::move(client));
  }
  const httplib::Headers headers = {{"Authorization", "Bearer " + user.token}};
  // Each client has its own copy of the document. Every save rewrites the first block's text to
  // "edit N", so consecutive saves carry different content.
  json saved = document_blocks(number, 8);
  for (long call = 0;; ++call) {
    const auto started = Clock::now();
    if (started >= until) break;
    // Offsetting by the client number starts clients on different kinds. Client 2's first call is
    // kOpen, so at any moment the clients are spread over the whole mix.
    const Kind kind = static_cast<Kind>((call + number) % kKinds);
    std::string path;
    std::string body;
    switch (kind) {
      case kHistory:
        path = "/api/vip/lumo_chat/get_chat_history";
        body = "{}";
        break;
      case kMessages:
        path = "/api/vip/lumo_chat/get_chat_messages_html_by_id";
        // Cycles through the user's three chats.
        body = json{{"chat_id", user.chats[call % user.chats.size()]}}.dump();
        break;
      case kOpen:
        path = "/api/vip/lumo_note/open_view";
        body = json{{"view_id", document}}.dump();
        break;
      case kSave:
        path = "/api/vip/lumo_note/update_document_content";
        saved[0]["content"][0]["text"] = "edit " + std::to_string(call);
        body = json{{"view_id", document}, {"view_content", saved}}.dump();
        break;
      default:
        path = "/api/vip/ai/query";
        body = json{{"keyword", kKeywords[call % kKeywords.size()]}}.dump();
        break;
    }
    httplib::Client& client = *clients[call % clients.size()];
    const auto reply = client.Post(path, headers, body, "application/json");
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    // Calls made during the warm-up still go out and still load the server. Their latency and
    // errors are simply not recorded.
    if (started < counted_from) continue;
    // Latency is recorded for failed calls as well, so failures count toward calls per second and
    // the percentiles.
    result.ms[kind].push_back(ms);
    if (!reply) {
      ++result.errors[path + ": " + httplib::to_string(reply.error())];
    } else if (reply->status != 200 || envelope_status(reply->body) != 200) {
      ++result.errors[path + ": HTTP " + std::to_string(reply->status) + ", " +
                      reply->body.substr(0, 160)];
    }
  }
}

Figures run_mix(const std::vector<const ServiceProcess*>& processes, const std::vector<User>& users,
                const Options& options) {
  // One thread per client. Client i belongs to user i / clients_per_user and edits that user's
  // document i % clients_per_user.
  const int clients = options.users * options.clients_per_user;
  std::vector<ClientResult> results(static_cast<size_t>(clients));
  const auto begin = Clock::now();
  // Every client shares the same begin, warm-up end and stop times, computed once before any
  // thread starts.
  const auto counted_from = begin + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(options.warmup));
  const auto until = counted_from + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(options.seconds));
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i) {
    const User& user = users[static_cast<size_t>(i / options.clients_per_user)];
    const int64_t document = user.documents[static_cast<size_t>(i % options.clients_per_user)];
    threads.emplace_back(run_client, std::cref(processes), std::cref(user), document, i,
                         counted_from, until, std::ref(results[static_cast<size_t>(i)]));
  }
  for (auto& thread : threads) thread.join();
  // The last calls may end after `until`: count the time until the last one ended.
  const double elapsed = std::chrono::duration<double>(Clock::now() - counted_from).count();

  Figures figures;
  std::vector<double> all;
  // Each kind's p99 is taken from the merged samples of all clients before `all` is built up, and
  // percentile sorts only that kind's copy.
  for (int kind = 0; kind < kKinds; ++kind) {
    std::vector<double> of_kind;
    for (auto& result : results) {
      of_kind.insert(of_kind.end(), result.ms[kind].begin(), result.ms[kind].end());
    }
    all.insert(all.end(), of_kind.begin(), of_kind.end());
    figures.kind_p99[kind] = percentile(of_kind, 0.99);
  }
  for (const auto& result : results) {
    for (const auto& [what, count] : result.errors) {
      figures.error_kinds[what] += count;
      figures.errors += count;
    }
  }
  // Only calls that started after the warm-up are counted, divided by the time from the warm-up's
  // end to the last thread's end.
  figures.calls_per_second = static_cast<double>(all.size()) / elapsed;
  figures.p50 = percentile(all, 0.50);
  figures.p99 = percentile(all, 0.99);
  return figures;
}

std::vector<User> seed(const ServiceProcess& process, const Options& options) {
  std::vector<User> users;
  for (int i = 0; i < options.users; ++i) {
    users.push_back(seed_user(process, i, options.clients_per_user));
  }
  return users;
}

void print(const char* name, const Figures& figures) {
  std::printf("%-26s %9.0f %8.2f %8.2f %7ld  |", name, figures.calls_per_second, figures.p50,
              figures.p99, figures.errors);
  for (double p99 : figures.kind_p99) std::printf(" %8.2f", p99);
  std::printf("\n");
  for (const auto& [what, count] : figures.error_kinds) {
    std::printf("    %ld x %s\n", count, what.c_str());
  }
  std::fflush(stdout);
}

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    // Every flag takes a value, so a flag in last position is rejected instead of being ignored.
    if (i + 1 >= argc) throw std::runtime_error(flag + " needs a value");
    const std::string value = argv[++i];
    if (flag == "--service") {
      options.service = value;
    } else if (flag == "--postgres") {
      options.postgres = value;
    } else if (flag == "--seconds") {
      options.seconds = std::stod(value);
    } else if (flag == "--warmup") {
      options.warmup = std::stod(value);
    } else if (flag == "--users") {
      options.users = std::stoi(value);
    } else if (flag == "--clients-per-user") {
      options.clients_per_user = std::stoi(value);
    } else {
      throw std::runtime_error("unknown option " + flag);
    }
  }
  if (options.service.empty() || options.postgres.empty()) {
    throw std::runtime_error("--service PROGRAM and --postgres ADDRESS are required");
  }
  // A warm-up of zero is allowed. The run length, user count and clients per user must be at least
  // 1.
  if (options.seconds <= 0 || options.warmup < 0 || options.users < 1 ||
      options.clients_per_user < 1) {
    throw std::runtime_error("--seconds, --users and --clients-per-user must be positive");
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = parse(argc, argv);
  } catch (const std::exception& problem) {
    std::fprintf(stderr, "service-mixed: %s\n", problem.what());
    return 2;
  }
  // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable array, and root then
  // names the directory it created.
  char pattern[] = "/tmp/tessaro-mixed-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path root = pattern;
  int exit_code = 0;
  try {
    std::printf(
        "mixed load: %d clients (%d users x %d), each on kept-open connections; calls in turn:\n"
        "history, messages, open document, save document (8 KB), search; %.1f s counted after "
        "%.1f s warm-up\n\n",
        options.users * options.clients_per_user, options.users, options.clients_per_user,
        options.seconds, options.warmup);
    std::printf("%-26s %9s %8s %8s %7s  | p99 ms: %s, %s, %s, %s, %s\n", "configuration", "calls/s",
                "p50 ms", "p99 ms", "errors", kKindNames[0], kKindNames[1], kKindNames[2],
                kKindNames[3], kKindNames[4]);
    // The SQLite process lives only inside this block, so it has stopped before the PostgreSQL
    // processes start and does not compete with them for the machine.
    Figures sqlite;
    {
      const ServiceProcess process(options.service, root / "sqlite");
      const auto users = seed(process, options);
      sqlite = run_mix({&process}, users, options);
      print("SQLite, 1 process", sqlite);
    }
    Figures one;
    Figures two;
    {
      const ServiceProcess first(options.service, root / "first", options.postgres);
      // Seeded once through the first process. The two-process run therefore starts from the
      // documents as the one-process run's saves left them.
      const auto users = seed(first, options);
      one = run_mix({&first}, users, options);
      print("PostgreSQL, 1 process", one);
      // Runs before the second process is constructed, so that process starts with the first one's
      // key file.
      share_key_file(root / "first", root / "second");
      const ServiceProcess second(options.service, root / "second", options.postgres);
      two = run_mix({&first, &second}, users, options);
      print("PostgreSQL, 2 processes", two);
    }
    // Both ratios divide figures measured in this same run.
    std::printf("\nscaling, PostgreSQL 2 processes / 1 process: calls/s x%.2f, p99 x%.2f\n",
                two.calls_per_second / one.calls_per_second, two.p99 / one.p99);
    std::printf("PostgreSQL 1 process / SQLite 1 process:     calls/s x%.2f, p99 x%.2f\n",
                one.calls_per_second / sqlite.calls_per_second, one.p99 / sqlite.p99);
    std::printf("(clients and processes share this machine's %u cores)\n",
                std::thread::hardware_concurrency());
  } catch (const std::exception& problem) {
    std::fprintf(stderr, "service-mixed: %s\n", problem.what());
    exit_code = 1;
  }
  // Reached after a caught failure as well, so the temporary databases are removed either way.
  std::filesystem::remove_all(root);
  return exit_code;
}
