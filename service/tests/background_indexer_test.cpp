// The background indexer: the save's reply never waits for the text index, a saved text reaches
// the index with no search and no second save, saves that pile up while the worker is busy are
// read once at their newest, and a stop leaves what was not reached queued for the next search.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "ai/vendor_gate.hpp"
#include "core/body_json.hpp"
#include "core/context.hpp"
#include "core/log.hpp"
#include "core/router.hpp"
#include "core/secrets.hpp"
#include "documents/background_indexer.hpp"
#include "documents/document_index.hpp"
#include "documents/document_routes.hpp"
#include "documents/document_search.hpp"
#include "documents/document_store.hpp"
#include "migrated_database.hpp"

namespace tessaro::service::testing {
namespace {

using documents::DocumentIndex;
using documents::IndexedDocument;
using documents::QueuedContent;

// A deadline only so that a fault fails the test rather than hanging it; nothing is timed.
constexpr auto kDeadline = std::chrono::seconds(60);

std::string content_of(const std::string& text) {
  return json::array({{{"type", "p"}, {"id", "b"}, {"children", json::array({{{"text", text}}})}}})
      .dump();
}

// The real index behind a gate: while it is closed, every call that reads a queue or keeps a
// text waits at it. Records the queues read and the texts kept.
class GatedIndex final : public DocumentIndex {
 public:
  explicit GatedIndex(std::unique_ptr<DocumentIndex> inner) : m_inner(std::move(inner)) {}

  struct Kept {
    int64_t document_id;
    int64_t received_us;
    bool kept;
  };

  void close() {
    std::lock_guard lock(m_mutex);
    m_open = false;
  }
  void open() {
    {
      std::lock_guard lock(m_mutex);
      m_open = true;
    }
    m_changed.notify_all();
  }
  // Waits until a call waits at the closed gate; false past the deadline.
  bool wait_for_a_caller() {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, kDeadline, [this] { return m_at_gate > 0; });
  }
  std::vector<int64_t> queues_read() {
    std::lock_guard lock(m_mutex);
    return m_queues_read;
  }
  std::vector<Kept> kept() {
    std::lock_guard lock(m_mutex);
    return m_kept;
  }

  bool keep(int64_t user_id, int64_t document_id, const std::string& text,
            int64_t received_us) override {
    pass();
    const bool kept = m_inner->keep(user_id, document_id, text, received_us);
    std::lock_guard lock(m_mutex);
    m_kept.push_back({document_id, received_us, kept});
    return kept;
  }
  std::vector<IndexedDocument> containing(int64_t user_id, const std::string& term,
                                          size_t limit) override {
    return m_inner->containing(user_id, term, limit);
  }
  std::vector<QueuedContent> queued(int64_t user_id, size_t limit) override {
    {
      std::lock_guard lock(m_mutex);
      m_queues_read.push_back(user_id);
    }
    pass();
    return m_inner->queued(user_id, limit);
  }

 private:
  void pass() {
    std::unique_lock lock(m_mutex);
    ++m_at_gate;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_open; });
    --m_at_gate;
  }

  std::unique_ptr<DocumentIndex> m_inner;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_open = true;
  int m_at_gate = 0;
  std::vector<int64_t> m_queues_read;
  std::vector<Kept> m_kept;
};

class BackgroundIndexerTest : public MigratedDatabase {
 protected:
  int64_t create(int64_t user, const std::string& name) {
    return *store->create(user, {name, "default", 0}, 0);
  }
  // The documents of the user whose indexed text holds `term`, read from the index alone: a
  // search would first index what is still queued.
  std::vector<int64_t> indexed(int64_t user, const std::string& term) {
    std::vector<int64_t> ids;
    for (const auto& found : index->containing(user, term, 50)) ids.push_back(found.document_id);
    return ids;
  }

  Logger log{dir / "service.log", false};
  std::shared_ptr<documents::DocumentStore> store =
      documents::make_sqlite_document_store(*database);
  std::shared_ptr<GatedIndex> index =
      std::make_shared<GatedIndex>(documents::make_sqlite_document_index(*database));
  std::unique_ptr<documents::BackgroundIndexer> indexer =
      std::make_unique<documents::BackgroundIndexer>(index, log);
};

TEST_F(BackgroundIndexerTest, ASavedTextReachesTheIndexWithNoSearch) {
  const int64_t mine = create(1, "页");
  const int64_t theirs = create(2, "页");
  ASSERT_TRUE(store->save_content(1, mine, content_of("后台索引的文字"), 10));
  ASSERT_TRUE(store->save_content(2, theirs, content_of("另一位的后台文字"), 10));
  indexer->saved(1);
  indexer->wait_until_idle();

  EXPECT_EQ(indexed(1, "后台索"), std::vector<int64_t>{mine});
  EXPECT_TRUE(index->queued(1, 10).empty());
  // Only the user who saved is indexed; another's content waits for their own save or search.
  EXPECT_TRUE(indexed(2, "后台文").empty());
  EXPECT_EQ(index->queued(2, 10).size(), 1u);
}

TEST_F(BackgroundIndexerTest, SavesMadeWhileTheWorkerIsBusyAreIndexedOnceAtTheirNewest) {
  const int64_t other = create(2, "别人的");
  const int64_t mine = create(1, "页");
  ASSERT_TRUE(store->save_content(2, other, content_of("先到的"), 5));
  index->close();
  indexer->saved(2);
  ASSERT_TRUE(index->wait_for_a_caller()) << "the worker never read a queue";

  for (int64_t version = 1; version <= 3; ++version) {
    ASSERT_TRUE(store->save_content(1, mine, content_of("第" + std::to_string(version) + "版正文"),
                                    100 * version));
    indexer->saved(1);
  }
  index->open();
  indexer->wait_until_idle();

  std::vector<int64_t> stamps;
  for (const auto& kept : index->kept()) {
    if (kept.document_id == mine) stamps.push_back(kept.received_us);
  }
  EXPECT_EQ(stamps, std::vector<int64_t>{300}) << "only the newest content is read";
  EXPECT_EQ(indexed(1, "第3版"), std::vector<int64_t>{mine});
  EXPECT_TRUE(indexed(1, "第1版").empty());
  EXPECT_TRUE(index->queued(1, 10).empty());
  EXPECT_EQ(indexed(2, "先到的"), std::vector<int64_t>{other});
}

TEST_F(BackgroundIndexerTest, AStopLeavesTheWaitingUsersQueuedForTheirNextSearch) {
  const int64_t first = create(1, "页");
  const int64_t second = create(2, "页");
  ASSERT_TRUE(store->save_content(1, first, content_of("停止前在手的"), 10));
  ASSERT_TRUE(store->save_content(2, second, content_of("停止时还在等的"), 10));
  index->close();
  indexer->saved(1);
  indexer->saved(2);
  ASSERT_TRUE(index->wait_for_a_caller());

  // The stop waits for the content in hand and no more: user 2 is not reached.
  auto stopped = std::async(std::launch::async, [this] { indexer->stop(); });
  indexer->wait_until_idle();  // returns once the stop has begun
  index->open();
  ASSERT_EQ(stopped.wait_for(kDeadline), std::future_status::ready) << "the stop hung";
  EXPECT_EQ(index->queues_read(), std::vector<int64_t>{1});
  indexer->saved(2);  // a save after the stop is not taken up
  indexer->wait_until_idle();
  EXPECT_EQ(index->queues_read(), std::vector<int64_t>{1});

  // Nothing is lost: the queue is in the database, and the user's next search indexes it, in a
  // service that starts again on the same data too.
  EXPECT_TRUE(indexed(2, "还在等").empty());
  indexer.reset();
  auto reopened = documents::make_sqlite_document_index(*database);
  const auto matches = documents::document_matches(*reopened, log, 2, "还在等", 10);
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].document_id, second);
  EXPECT_EQ(indexed(1, "在手的"), std::vector<int64_t>{first});
}

TEST_F(BackgroundIndexerTest, TheSaveRouteAnswersWhileTheIndexIsHeld) {
  Config config;
  config.data_dir = dir;
  const Secrets secrets = Secrets::load_or_create(dir);
  CapturingSender sender;
  Stores stores;
  stores.documents = store;
  stores.document_index = index;
  const ServiceContext context{config,
                               stores,
                               log,
                               secrets,
                               sender,
                               [] { return std::chrono::system_clock::now(); },
                               std::make_shared<ai::VendorGate>(ai::VendorCallLimits{})};
  auto router = std::make_unique<Router>();
  documents::register_document_routes(*router, context);
  const Route* route = router->find("/api/vip/lumo_note/update_document_content");
  ASSERT_NE(route, nullptr);

  const int64_t id = create(1, "页");
  const std::string content = content_of("保存不等索引");
  Request request{"POST",
                  "/api/vip/lumo_note/update_document_content",
                  {},
                  R"({"view_id":)" + std::to_string(id) + R"(,"view_content":)" + content + "}"};
  const auto parsed = parse_body(request.body, kMaxBodyDepth, route->raw_member);
  ASSERT_TRUE(std::holds_alternative<Body>(parsed));
  const Body& body = std::get<Body>(parsed);
  const Call call{request, body.values, 1, std::chrono::system_clock::now(), body.raw};

  index->close();
  auto saving = std::async(std::launch::async, [&] { return route->handler(call); });
  if (saving.wait_for(kDeadline) != std::future_status::ready) {
    index->open();  // lets the held save end, so the failure does not hang the run
    FAIL() << "the save waited for the index";
  }
  EXPECT_EQ(saving.get().status, 200);
  EXPECT_EQ(store->open(1, id)->content, content);
  EXPECT_TRUE(index->kept().empty());

  // Released, the text reaches the index with no second save and no search.
  ASSERT_TRUE(index->wait_for_a_caller());
  index->open();
  router.reset();  // stops the routes' worker once the content in hand is indexed
  EXPECT_EQ(indexed(1, "不等索"), std::vector<int64_t>{id});
}

}  // namespace
}  // namespace tessaro::service::testing
