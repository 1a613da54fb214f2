#pragma once

// Keeps the search's text index up with saves, apart from them: a save stores its content (the
// store queues it for the index) and hands the owner over to this; one worker thread then reads
// the text of that owner's queued contents and keeps it. The queue lives in the database, so a
// content saved again before the worker gets to it is read once, at its newest, and whatever
// the worker has not reached when the service stops stays queued for the owner's next search.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "core/log.hpp"
#include "documents/document_index.hpp"

namespace tessaro::service::documents {

class BackgroundIndexer {
 public:
  BackgroundIndexer(std::shared_ptr<DocumentIndex> index, Logger& log);
  ~BackgroundIndexer();  // stop()
  BackgroundIndexer(const BackgroundIndexer&) = delete;
  BackgroundIndexer& operator=(const BackgroundIndexer&) = delete;

  // Stops the worker and waits for it: the content in hand is finished, the users still
  // waiting are left to their next search. Saves after it are not indexed here.
  void stop();

  // The user has stored content: their queue is indexed soon. Never blocks on the index. A user
  // already waiting keeps their place.
  void saved(int64_t user_id);

  // Blocks until no user waits and the worker has nothing in hand, or stop() has begun.
  void wait_until_idle();

 private:
  void run();
  // One turn of a user: some of their queued contents, fewer when stopping. True when more may
  // be queued.
  bool index_some(int64_t user_id);

  std::shared_ptr<DocumentIndex> m_index;
  Logger& m_log;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<int64_t> m_waiting;  // users in the order they saved, each once
  std::unordered_set<int64_t> m_waiting_set;
  bool m_busy = false;
  bool m_stopping = false;
  std::mutex m_join_mutex;  // stop() may be called from more than one thread
  std::thread m_worker;     // last: started once everything it reads is set up
};

}  // namespace tessaro::service::documents
