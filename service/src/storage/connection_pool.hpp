#pragma once

// The connections of one database, for either engine: opened on demand up to a bound, lent to
// one transaction at a time, and closed instead of kept when they failed in a way that stays
// with the connection.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tessaro::service::storage {

// The connection of one transaction, given back to its database (`owner.release()`) when the
// lease ends. The database's own functions hold the pool, out of line, where the connection's
// type is complete.
template <typename Owner, typename Connection>
class Lease {
 public:
  Lease(Owner& owner, Connection* connection) : m_owner(owner), m_connection(connection) {}
  ~Lease() { m_owner.release(m_connection); }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  Connection& operator*() const { return *m_connection; }

 private:
  Owner& m_owner;
  Connection* m_connection;
};

template <typename Connection>
class ConnectionPool {
 public:
  using Open = std::function<std::unique_ptr<Connection>()>;
  // Whether a connection that comes back may serve again.
  using Reusable = std::function<bool(const Connection&)>;
  // Whether a connection suits the caller at hand; `fresh` says it was opened for it. It may
  // throw to refuse a fresh one (which is then closed).
  using Suits = std::function<bool(Connection&, bool fresh)>;

  ConnectionPool(size_t max_connections, Open open, Reusable reusable)
      : m_max(std::max<size_t>(1, max_connections)),
        m_open(std::move(open)),
        m_reusable(std::move(reusable)) {}

  // Keeps an already open connection (the one that checked the address) for later use.
  void adopt(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(m_mutex);
    m_idle.push_back(connection.get());
    m_all.push_back(std::move(connection));
  }

  // An idle connection that suits, or a new one; waits while all are lent. An idle one that
  // does not suit is closed and its slot used again.
  Connection* acquire(const Suits& suits = {}) {
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_available.wait(lock, [&] { return !m_idle.empty() || m_all.size() < m_max; });
      if (!m_idle.empty()) {
        Connection* connection = m_idle.back();
        m_idle.pop_back();
        if (!suits || suits(*connection, false)) return connection;
        drop(connection);
        continue;
      }
      // Reserve the slot, then open without holding the lock while the file or network answers.
      m_all.push_back(nullptr);
      lock.unlock();
      std::unique_ptr<Connection> fresh;
      try {
        fresh = m_open();
        if (suits && !suits(*fresh, true)) fresh.reset();
      } catch (...) {
        lock.lock();
        free_reserved_slot();
        throw;
      }
      lock.lock();
      if (!fresh) {
        free_reserved_slot();
        continue;
      }
      Connection* connection = fresh.get();
      *std::find(m_all.begin(), m_all.end(), nullptr) = std::move(fresh);
      return connection;
    }
  }

  // Back to the idle ones, or closed when it may not serve again.
  void release(Connection* connection) {
    {
      std::lock_guard lock(m_mutex);
      if (m_reusable(*connection)) {
        m_idle.push_back(connection);
      } else {
        drop(connection);
      }
    }
    m_available.notify_one();
  }

 private:
  void drop(Connection* connection) {
    m_all.erase(std::find_if(m_all.begin(), m_all.end(),
                             [connection](const auto& held) { return held.get() == connection; }));
  }
  void free_reserved_slot() {
    m_all.erase(std::find(m_all.begin(), m_all.end(), nullptr));
    m_available.notify_one();
  }

  size_t m_max;
  Open m_open;
  Reusable m_reusable;
  std::mutex m_mutex;
  std::condition_variable m_available;
  std::vector<std::unique_ptr<Connection>> m_all;
  std::vector<Connection*> m_idle;
};

}  // namespace tessaro::service::storage
