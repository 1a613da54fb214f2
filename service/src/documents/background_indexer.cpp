#include "documents/background_indexer.hpp"

#include <string>

#include "documents/document_search.hpp"

namespace tessaro::service::documents {
namespace {

// Contents of one user indexed before the next waiting user has a turn: one owner's backlog
// (contents stored before the index existed) must not hold up everyone else's fresh saves.
constexpr size_t kContentsPerTurn = 8;

}  // namespace

BackgroundIndexer::BackgroundIndexer(std::shared_ptr<DocumentIndex> index, Logger& log)
    : m_index(std::move(index)), m_log(log), m_worker([this] { run(); }) {}

BackgroundIndexer::~BackgroundIndexer() {
  stop();
}

void BackgroundIndexer::stop() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_changed.notify_all();
  std::lock_guard joining(m_join_mutex);
  if (m_worker.joinable()) m_worker.join();
}

void BackgroundIndexer::saved(int64_t user_id) {
  {
    std::lock_guard lock(m_mutex);
    if (m_stopping || !m_waiting_set.insert(user_id).second) return;
    m_waiting.push_back(user_id);
  }
  m_changed.notify_all();
}

void BackgroundIndexer::wait_until_idle() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_stopping || (!m_busy && m_waiting.empty()); });
}

void BackgroundIndexer::run() {
  std::unique_lock lock(m_mutex);
  while (true) {
    m_changed.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
    if (m_stopping) break;
    // Off the waiting list before its queue is read: a save stored from here on puts the user
    // back, so no content is left behind by a turn that just missed it.
    const int64_t user = m_waiting.front();
    m_waiting.pop_front();
    m_waiting_set.erase(user);
    m_busy = true;
    lock.unlock();
    const bool more = index_some(user);
    lock.lock();
    m_busy = false;
    if (more && !m_stopping && m_waiting_set.insert(user).second) m_waiting.push_back(user);
    m_changed.notify_all();
  }
  m_changed.notify_all();
}

bool BackgroundIndexer::index_some(int64_t user_id) {
  for (size_t done = 0; done < kContentsPerTurn; ++done) {
    {
      std::lock_guard lock(m_mutex);
      if (m_stopping) return false;
    }
    try {
      // One at a time: each may be megabytes to hold.
      if (index_queued(*m_index, m_log, user_id, 1) == 0) return false;
    } catch (const std::exception& error) {
      m_log.warn("indexing the documents of user " + std::to_string(user_id) +
                 " failed; their next search retries: " + error.what());
      return false;
    }
  }
  return true;
}

}  // namespace tessaro::service::documents
