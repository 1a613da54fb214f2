/*
 * Builds the running service and answers each request. The constructor fixes the start-up order:
 * data folder, log, database and migrations, the key checked against sealed values, code sender,
 * stores, shared context, then each family's routes. handle times and logs every request around
 * dispatch. dispatch screens the method, path, size, sign-in, route, method match and body, in
 * that order, before it calls the handler and turns the handler's failures into envelope replies.
 */
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <system_error>

#include "account/account_store.hpp"
#include "account/console_code_sender.hpp"
#include "account/session_token.hpp"
#include "ai/vendor_gate.hpp"
#include "core/auth.hpp"
#include "core/body_json.hpp"
#include "core/context.hpp"
#include "core/family.hpp"
#include "core/postgres_stores.hpp"
#include "core/reply.hpp"
#include "core/router.hpp"
#include "core/sqlite_stores.hpp"
#include "core/transport_status.hpp"
#include "models/postgres_model_stores.hpp"
#include "models/sealed_values.hpp"
#include "tessaro/service/api_path.hpp"
#include "tessaro/service/core.hpp"

namespace tessaro::service {
namespace {

// Codes go to the caller's sender and, when asked, to the log as well.
class LoggingCodeSender final : public CodeSender {
 public:
  LoggingCodeSender(std::shared_ptr<CodeSender> inner, Logger& log)
      : m_inner(std::move(inner)), m_console(log) {}
  // The console copy goes out first, so the code reaches the log even if the wrapped sender
  // throws.
  void send(const std::string& phone, const std::string& code) override {
    m_console.send(phone, code);
    m_inner->send(phone, code);
  }

 private:
  std::shared_ptr<CodeSender> m_inner;
  account::ConsoleCodeSender m_console;
};

// The folder holds the key file, the database and the log: owner only when this creates it.
// A folder that exists is left as its owner set it.
void create_data_folder(const std::filesystem::path& folder) {
  std::error_code error;
  // Only the parents are made here, with default modes; the folder itself is made by mkdir below
  // so that only it gets 0700. An error here skips every later step.
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), error);
  // EEXIST is accepted; the next check decides whether what exists is a folder.
  if (!error && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = std::error_code(errno, std::generic_category());
  }
  // is_directory can set `error` itself, and the trailing !error keeps that error instead of
  // replacing it with not_a_directory.
  if (!error && !std::filesystem::is_directory(folder, error) && !error) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  if (error) {
    throw std::runtime_error("cannot create data folder " + folder.string() + ": " +
                             error.message());
  }
}

constexpr const char* kNotWritable =
    "数据文件夹不可写，更改未能保存，请检查数据文件夹的权限和磁盘后重试";

constexpr const char* kDatabaseUnavailable = "数据库暂时无法连接，请稍后重试";

std::string megabytes(size_t bytes) {
  // Whole megabytes rounded down, otherwise kilobytes: 10485760 gives "10 MB" and 524288 gives
  // "512 KB".
  const size_t mb = bytes / (1024 * 1024);
  return mb > 0 ? std::to_string(mb) + " MB" : std::to_string(bytes / 1024) + " KB";
}

class ServiceImpl final : public Service {
 public:
  explicit ServiceImpl(Config config) : m_config(std::move(config)) {
    if (m_config.data_dir.empty()) throw std::runtime_error("no data folder given");
    create_data_folder(m_config.data_dir);
    // The log is opened before the database so that migration and key messages have somewhere to
    // go.
    m_log = std::make_unique<Logger>(m_config.data_dir / "service.log", m_config.log_to_stderr);
    const auto families = all_families();
    const std::vector<storage::Migration> migrations = migrations_of(families);
    // An empty database setting means SQLite in the data folder; any other value is the PostgreSQL
    // connection.
    if (m_config.database.empty()) {
      open_sqlite(migrations);
    } else {
      open_postgres(families, migrations);
    }
    // The key is loaded after the database is open because checking it needs the sealed values
    // stored there.
    m_secrets = std::make_unique<Secrets>(load_key());
    // With no sender configured, codes go to the log only. With a sender and log_codes set, they
    // go to both. Otherwise they go to the given sender alone.
    if (!m_config.code_sender) {
      m_sender = std::make_shared<account::ConsoleCodeSender>(*m_log);
    } else if (m_config.log_codes) {
      m_sender = std::make_shared<LoggingCodeSender>(m_config.code_sender, *m_log);
    } else {
      m_sender = m_config.code_sender;
    }
    m_now = m_config.now ? m_config.now : [] { return std::chrono::system_clock::now(); };
    // The one place the storage engine is chosen: every family gets these stores.
    m_stores = m_database ? make_sqlite_stores(*m_database, m_config, *m_secrets)
                          : make_postgres_stores(*m_postgres, m_config, *m_secrets);
    // Every family's routes receive this one context, including a single vendor gate shared by all
    // requests.
    m_context = std::make_unique<ServiceContext>(
        ServiceContext{m_config, m_stores, *m_log, *m_secrets, *m_sender, m_now,
                       std::make_shared<ai::VendorGate>(ai::VendorCallLimits{
                           m_config.vendor_calls, m_config.vendor_calls_per_user})});

    for (const Family& family : families) family.register_routes(m_router, *m_context);
    m_log->info("service ready, data in " + m_config.data_dir.string());
  }

  Response handle(const Request& request) override {
    const auto started = std::chrono::steady_clock::now();
    int status = 0;
    // `status` receives the envelope's Status next to the transport status, for the log line.
    Response response = dispatch(request, status);
    // Elapsed microseconds are logged as milliseconds with one decimal, truncated: 12345 µs prints
    // as "12.3 ms".
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - started)
                            .count();
    // Method, path and outcome only: bodies and headers may carry codes, tokens or keys.
    m_log->info(request.method + " " + request.path + " " + std::to_string(response.status) +
                " Status " + std::to_string(status) + " " + std::to_string(micros / 1000) + "." +
                std::to_string(micros % 1000 / 100) + " ms");
    return response;
  }

 private:
  Response dispatch(const Request& request, int& status) {
    // finish records Status for handle's log line and wraps the reply; the HTTP status defaults to
    // 200.
    const auto finish = [&status](const Reply& reply, int http = 200) {
      status = reply.status;
      return envelope(reply, http);
    };
    // Preflight requests get an empty 204 before any path, size or sign-in check.
    if (request.method == "OPTIONS") {
      Response response;
      response.status = 204;
      return response;
    }
    // Paths outside the API get a real 404 on the transport, unlike unknown API paths further
    // down.
    if (!is_api_path(request.path)) return finish(Reply::fail(404, "未找到"), 404);

    const Route* route = m_router.find(request.path);
    // answer lets transport_status choose the HTTP status for each path; failures sent through
    // finish alone (sign-in, unknown route) always go out as 200.
    const auto answer = [&](const Reply& reply) {
      return finish(reply, transport_status(request.path, reply.status));
    };
    // Judged before authentication: the front-end refuses to read such a body at all.
    if (request.body_too_large || request.body.size() > m_config.max_body_bytes) {
      return answer(Reply::fail(400, "请求内容过大，上限为 " + megabytes(m_config.max_body_bytes)));
    }
    std::optional<int64_t> user;
    const TimePoint now = m_now();
    if (!is_public_path(request.path)) {
      try {
        user = authenticate(request, now);
      } catch (const std::exception& failure) {
        // A store fault is not an expired sign-in: answering 401 would sign the user out.
        m_log->error(std::string("session lookup failed: ") + failure.what());
        const bool unreachable = dynamic_cast<const storage::postgres::Unavailable*>(&failure);
        return finish(
            Reply::fail(500, unreachable ? kDatabaseUnavailable : "服务器内部错误，请稍后重试"));
      }
      // A missing token and an unknown or expired one both end here with 401.
      if (!user) return finish(Reply::fail(401, "登录已过期，请重新登录"));
    }
    // Checked after sign-in, so an unknown non-public path answers 401 to a caller who is not
    // signed in, and 404 only to one who is.
    if (route == nullptr) return finish(Reply::fail(404, "接口不存在"));
    if (request.method != route->method) {
      return answer(Reply::fail(405, "不支持的请求方法 " + request.method));
    }
    // parse_body returns either the Body or a problem text, and the problem text becomes the 400
    // message.
    auto parsed = parse_body(request.body, kMaxBodyDepth, route->raw_member);
    if (auto* problem = std::get_if<std::string>(&parsed)) {
      return answer(Reply::fail(400, *problem));
    }
    const Body body = std::move(std::get<Body>(parsed));

    const Call call{request, body.values, user, now, body.raw};
    try {
      // Handler exceptions are matched from most to least specific: an unreachable database gives
      // 500, an unwritable data folder gives 503, and anything else gives the generic 500.
      return answer(route->handler(call));
    } catch (const storage::postgres::Unavailable& failure) {
      m_log->error(request.path + " failed: " + failure.what());
      return answer(Reply::fail(500, kDatabaseUnavailable));
    } catch (const storage::NotWritable& failure) {
      // Said plainly: only whoever runs the service can fix it, and it is not the request.
      m_log->error(request.path + " 失败：数据文件夹不可写（" + failure.what() + "）");
      return answer(Reply::fail(503, kNotWritable));
    } catch (const std::exception& failure) {
      m_log->error(request.path + " failed: " + failure.what());
    } catch (...) {
      m_log->error(request.path + " failed with an unknown error");
    }
    // Reached only from the last two catch clauses.
    return answer(Reply::fail(500, "服务器内部错误，请稍后重试"));
  }

  void open_sqlite(const std::vector<storage::Migration>& migrations) {
    try {
      // StorageError is rethrown as std::runtime_error, so start-up failures reach Service::open's
      // caller as one exception type.
      m_database = storage::Database::open(m_config.data_dir / "tessaro.db");
    } catch (const storage::StorageError& failure) {
      throw std::runtime_error(failure.what());
    }
    try {
      // Each id that migrate returns is logged.
      for (const auto& id : m_database->migrate(migrations)) m_log->info("migrated " + id);
    } catch (const storage::StorageError& failure) {
      throw std::runtime_error(std::string("database migration failed: ") + failure.what());
    }
  }

  // Refused before connecting when a family cannot keep its records there yet: a service that
  // half works would lose what those families are given.
  void open_postgres(const std::vector<Family>& families,
                     const std::vector<storage::Migration>& migrations) {
    if (const auto missing = families_without_postgres(families); !missing.empty()) {
      std::string names;
      // Joins the names with ", ", so {"documents", "ai"} gives "documents, ai".
      for (const auto& name : missing) names += (names.empty() ? "" : ", ") + name;
      throw std::runtime_error("PostgreSQL cannot hold these parts of the service yet: " + names +
                               " (run without --database to keep them in SQLite)");
    }
    try {
      m_postgres = storage::postgres::Database::connect(m_config.database);
      for (const auto& id : m_postgres->migrate(migrations)) m_log->info("migrated " + id);
    } catch (const storage::StorageError& failure) {
      throw std::runtime_error(failure.what());
    }
    m_log->info("records in PostgreSQL");
  }

  // The key file's key. A missing or different key file is never replaced while the database
  // holds values sealed with the old key: they would be lost for good.
  Secrets load_key() {
    const auto file = Secrets::key_file(m_config.data_dir);
    auto key = Secrets::load(m_config.data_dir);
    // The check receives the key even when it is absent, so a database that holds sealed values
    // but has no key file stops start-up here, before any new key is created.
    if (auto problem = m_database ? models::sealed_values_problem(*m_database, key, file)
                                  : models::sealed_values_problem(*m_postgres, key, file)) {
      m_log->error("cannot start: " + *problem);
      throw std::runtime_error(*problem);
    }
    if (key) return *key;
    // Reached only when the check passed. Creation can still lose a race and then use the other
    // process's key.
    return Secrets::load_or_create(m_config.data_dir);
  }

  std::optional<int64_t> authenticate(const Request& request, TimePoint now) {
    const auto token = bearer_token(request);
    if (!token) return std::nullopt;
    const int64_t seconds =
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    // Only the token's hash reaches the store, together with the current time in whole seconds.
    return m_stores.accounts->user_for_token(account::session_token_hash(*token), seconds);
  }

  Config m_config;
  std::unique_ptr<Logger> m_log;
  std::unique_ptr<Secrets> m_secrets;
  std::unique_ptr<storage::Database> m_database;  // one of these two holds the records
  std::unique_ptr<storage::postgres::Database> m_postgres;
  Stores m_stores;
  std::shared_ptr<CodeSender> m_sender;
  std::function<TimePoint()> m_now;
  std::unique_ptr<ServiceContext> m_context;
  Router m_router;
};

}  // namespace

// Construction does all the start-up work; any failure throws from here and no Service is
// returned.
std::unique_ptr<Service> Service::open(Config config) {
  return std::make_unique<ServiceImpl>(std::move(config));
}

}  // namespace tessaro::service
