// The data folder's files and their faults: modes, a lost or replaced key file, and a moment in
// which the folder could not be written.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "account/captcha.hpp"
#include "service_fixture.hpp"
#include "storage/database.hpp"

namespace tessaro::service::testing {
namespace {

namespace fs = std::filesystem;

// Returns the permission bits of `path`, including the setuid, setgid and sticky bits. When `stat`
// fails it returns 0xFFFF, which lies outside the 07777 mask, so it never equals an expected mode
// and a missing file fails its check.
unsigned mode_of(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0xFFFF;
  return info.st_mode & 07777;
}

// A service core on a folder the test chooses, spoken to without HTTP.
class Core {
 public:
  // Uses a 4-bit captcha difficulty so that `sign_in`'s nonce search stays short, and keeps
  // logging off stderr. Login codes go to `m_sender`, where `sign_in` reads them back. If
  // `Service::open` throws, the constructor throws too; `start_error` relies on that.
  explicit Core(const fs::path& dir) {
    Config config;
    config.data_dir = dir;
    config.code_sender = m_sender;
    config.captcha_difficulty_bits = 4;
    config.log_to_stderr = false;
    m_service = Service::open(config);
  }

  // Calls `Service::handle` directly with a POST, with no HTTP involved. The reply is parsed with
  // exceptions switched off, so a reply that is not JSON gives a discarded value instead of
  // throwing here.
  json call(const std::string& path, const json& body, const std::string& token = {}) {
    Request request;
    request.method = "POST";
    request.path = path;
    request.body = body.dump();
    if (!token.empty()) request.headers["authorization"] = "Bearer " + token;
    return json::parse(m_service->handle(request).body, nullptr, false);
  }

  // Follows the login steps in order: get a challenge, try nonces 0, 1, 2… until one meets the
  // reported difficulty, ask for a code with that solution, then log in with the code the sender
  // captured for `phone`. If a step fails, the token lookup falls back to an empty string.
  std::string sign_in(const std::string& phone) {
    const json issued = call("/api/vip/captcha/challenge", json::object());
    const std::string challenge = issued.value("challenge", "");
    std::string solution;
    for (int n = 0; solution.empty(); ++n) {
      if (account::meets_difficulty(challenge, std::to_string(n), issued.value("bits", 0))) {
        solution = std::to_string(n);
      }
    }
    call("/api/vip/send_login_sms",
         {{"tel", phone}, {"validate_info", {{"challenge", challenge}, {"solution", solution}}}});
    return call("/api/vip/login", {{"tel", phone}, {"code", m_sender->last(phone).value_or("")}})
        .value("token", "");
  }

  // `ASSERT_EQ` inside a void helper returns only from this helper, so the calling test keeps
  // running after a failure here.
  void add_provider(const std::string& token, const std::string& key) {
    const json reply = call("/api/vip/lumo_chat/create_provider",
                            {{"provider", "kimi"},
                             {"provider_name", "Kimi"},
                             {"key", key},
                             {"baseurl", "https://api.example.com/v1"}},
                            token);
    ASSERT_EQ(reply.value("Status", 0), 200) << reply.dump();
  }

 private:
  // The same sender object goes into the config, so codes the service sends are the ones `sign_in`
  // reads.
  std::shared_ptr<CapturingSender> m_sender = std::make_shared<CapturingSender>();
  std::unique_ptr<Service> m_service;
};

// Gives each test a fresh temporary parent folder and removes it afterwards. The `error_code`
// overload of `remove_all` keeps teardown from throwing if removal fails.
class DataFolder : public ::testing::Test {
 protected:
  void SetUp() override { parent = make_temp_dir("tessaro-storage-test"); }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(parent, ignored);
  }
  fs::path parent;
};

// Under umask 022, files created without explicit modes would come out 0644, so seeing 0600 shows
// that the service sets modes itself. The nested path also requires the service to create the
// missing parent folders.
TEST_F(DataFolder, FilesAreTheOwnersOnly) {
  const mode_t old_mask = ::umask(022);  // what most desktops use: files 0644 unless asked
  const fs::path dir = parent / "nested" / "data";
  {
    Core core(dir);
    const std::string token = core.sign_in("13700000001");
    ASSERT_FALSE(token.empty());
    core.add_provider(token, "sk-0123456789");  // a write, so the WAL files exist
    struct Case {
      const char* file;
      unsigned mode;
    } cases[] = {{"", 0700},
                 {"service.log", 0600},
                 {"tessaro.db", 0600},
                 {"tessaro.db-wal", 0600},
                 {"tessaro.db-shm", 0600},
                 {"secret.key", 0600}};
    // The "" entry checks the data folder itself, which must be 0700. The -wal and -shm files are
    // present only because `add_provider` wrote something.
    for (const auto& c : cases) {
      SCOPED_TRACE(c.file);
      EXPECT_EQ(mode_of(dir / c.file), c.mode);
    }
  }
  // Files an older build left readable by others are narrowed when the service opens them.
  for (const char* file : {"service.log", "tessaro.db"}) ::chmod((dir / file).c_str(), 0644);
  { Core again(dir); }
  // Both files were widened to 0644 above, so 0600 here means that opening the service again
  // narrowed them.
  EXPECT_EQ(mode_of(dir / "service.log"), 0600u);
  EXPECT_EQ(mode_of(dir / "tessaro.db"), 0600u);
  ::umask(old_mask);
}

// The service must not change the mode of a folder it did not create: 0750 must survive a full
// open and close.
TEST_F(DataFolder, AnExistingFolderKeepsItsMode) {
  const fs::path dir = parent / "shared";
  fs::create_directory(dir);
  ::chmod(dir.c_str(), 0750);
  { Core core(dir); }
  EXPECT_EQ(mode_of(dir), 0750u);
}

// Returns the `what()` text of any exception thrown while building a `Core`, or an empty string
// when the service starts. A core that starts is destroyed as soon as the try block ends.
std::string start_error(const fs::path& dir) {
  try {
    Core core(dir);
  } catch (const std::exception& error) {
    return error.what();
  }
  return {};
}

// A file that cannot be opened yields an empty string, since the stream fails and both iterators
// compare equal.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// In each case the key file is removed or replaced after a run. When a sealed provider key is
// stored, startup must fail, the error must name `secret.key` and the reason, and no new key may
// be written. When nothing is sealed, a fresh 32-byte key is written.
TEST_F(DataFolder, ALostKeyFileIsNeverReplacedWhileSealedValuesNeedIt) {
  struct Case {
    const char* name;
    bool with_provider;
    bool replace_key;        // else the key file is removed
    const char* error_part;  // empty: the service starts
  } cases[] = {
      {"missing, sealed values stored", true, false, "is missing"},
      {"another key, sealed values stored", true, true, "does not open"},
      {"missing, nothing sealed", false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own folder, named after the case, so the runs do not share keys or
    // databases.
    const fs::path dir = parent / c.name;
    {
      Core core(dir);
      const std::string token = core.sign_in("13700000002");
      if (c.with_provider) core.add_provider(token, "sk-keep-me-0123");
    }
    const std::string old_key = read_file(dir / "secret.key");
    ASSERT_EQ(old_key.size(), 32u);
    fs::remove(dir / "secret.key");
    // The replacement has the same 32-byte length as the real key, so a rejection must come from
    // its content and not from its size.
    if (c.replace_key) std::ofstream(dir / "secret.key") << std::string(32, 'k');

    const std::string error = start_error(dir);
    // An empty `error_part` marks the case where startup must succeed and write a new key of the
    // same size.
    if (*c.error_part == '\0') {
      EXPECT_EQ(error, "");
      EXPECT_EQ(read_file(dir / "secret.key").size(), 32u);
      continue;
    }
    EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
    EXPECT_NE(error.find("secret.key"), std::string::npos) << error;
    // The reason must reach `service.log` as well as the exception.
    EXPECT_NE(read_file(dir / "service.log").find(c.error_part), std::string::npos);
    // In a removed case the file must still be absent; in a replaced case the only file present is
    // the one this test wrote.
    EXPECT_EQ(fs::exists(dir / "secret.key"), c.replace_key) << "no new key was written";

    // Putting the key back is the cure: the stored credential opens again.
    std::ofstream(dir / "secret.key", std::ios::binary | std::ios::trunc) << old_key;
    // With the original bytes restored, the same phone number signs in again and the stored key
    // text must appear in the provider list, which shows that the old sealed value still opens.
    Core restored(dir);
    const std::string token = restored.sign_in("13700000002");
    const json listed =
        restored.call("/api/vip/lumo_chat/get_provider_list", json::object(), token);
    EXPECT_NE(listed.dump().find("sk-keep-me-0123"), std::string::npos) << listed.dump();
  }
}

// Four cores start at once on an empty folder. A captcha issued by core 0 and accepted by core 3
// shows they share one key, and no file name containing ".secret.key-" may be left behind.
TEST_F(DataFolder, ProcessesStartingTogetherWriteOneKeyAndLeaveNoTemporaryFile) {
  const fs::path dir = parent / "together";
  std::vector<std::unique_ptr<Core>> cores(4);
  std::vector<std::thread> starts;
  // Each thread writes only its own element. The vector was sized before the threads started, so
  // the references the lambdas capture stay valid.
  for (auto& core : cores) starts.emplace_back([&] { core = std::make_unique<Core>(dir); });
  for (auto& start : starts) start.join();
  // The same key everywhere: a captcha issued by one is accepted by another.
  const json issued = cores[0]->call("/api/vip/captcha/challenge", json::object());
  const std::string challenge = issued.value("challenge", "");
  std::string solution;
  for (int n = 0; solution.empty(); ++n) {
    if (account::meets_difficulty(challenge, std::to_string(n), issued.value("bits", 0))) {
      solution = std::to_string(n);
    }
  }
  const json sent =
      cores[3]->call("/api/vip/send_login_sms",
                     {{"tel", "13700000003"},
                      {"validate_info", {{"challenge", challenge}, {"solution", solution}}}});
  // Status 200 means core 3 verified a challenge signed by core 0.
  EXPECT_EQ(sent.value("Status", 0), 200) << sent.dump();
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().find(".secret.key-"), std::string::npos)
        << entry.path();
  }
}

// Runs `scenario` in a child process that cannot write where its files' modes forbid it: as
// root (as in CI) the child becomes nobody, since root writes through any mode. Returns the
// faults the scenario reported.
std::string run_unprivileged(const std::function<void(std::vector<std::string>&)>& scenario) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    std::vector<std::string> faults;
    // Supplementary groups and the gid are dropped before the uid, because once `setuid` has run,
    // a non-root process can no longer change its groups.
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      faults.push_back("cannot leave root");
    } else {
      try {
        scenario(faults);
      } catch (const std::exception& error) {
        faults.push_back(std::string("threw: ") + error.what());
      }
    }
    // Faults are joined one per line, so an empty report means the scenario found nothing wrong.
    std::string report;
    for (const auto& fault : faults) report += fault + "\n";
    if (::write(pipe_fds[1], report.data(), report.size()) < 0) report.clear();
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  // The parent closed its own write end first, so `read` sees EOF once the child exits. Otherwise
  // this loop would never end.
  std::string report;
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
    report.append(buffer, static_cast<size_t>(got));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child stopped by a signal returns a message, because an empty report would otherwise read as
  // success.
  if (!WIFEXITED(status)) return "the scenario's process did not finish";
  return report;
}

// Records `note` together with the text of the failed condition, so a report shows which check
// failed.
#define CHECK_OR_NOTE(faults, condition, note) \
  if (!(condition)) (faults).push_back(std::string(note) + " (" #condition ")")

// `on` narrows the folder to 0500 and the database to 0400; `off` restores 0700 and 0600. Both are
// changed, so neither the file nor new files beside it can be written.
void read_only_moment(const fs::path& dir, const fs::path& db, bool on) {
  ::chmod(dir.c_str(), on ? 0500 : 0700);
  ::chmod(db.c_str(), on ? 0400 : 0600);
}

TEST(SQLiteReadOnlyMoment, AConnectionOpenedThenIsNeverUsedForWritingAfterwards) {
  const std::string faults = run_unprivileged([](std::vector<std::string>& faults) {
    const fs::path dir = make_temp_dir("tessaro-readonly");
    const fs::path file = dir / "t.db";
    auto db = storage::Database::open(file, 4);
    // The table is created before the moment, so only the insert meets the read-only state.
    db->write([](storage::Transaction& tx) { tx.exec("CREATE TABLE t (x INTEGER)"); });
    const auto insert = [&] {
      db->write([](storage::Transaction& tx) { tx.exec("INSERT INTO t VALUES (1)"); });
    };

    read_only_moment(dir, file, true);
    // The first connection is busy, so each of these opens another while writes are refused.
    db->read([&](storage::Transaction&) {
      db->read([](storage::Transaction& tx) { tx.prepare("SELECT count(*) FROM t").step(); });
      bool refused_plainly = false;
      try {
        insert();
      } catch (const storage::NotWritable&) {
        refused_plainly = true;
      }
      CHECK_OR_NOTE(faults, refused_plainly, "a write in the moment throws NotWritable");
    });
    read_only_moment(dir, file, false);

    // Plain and beside a read, so that every connection left in the pool is reached.
    const auto try_insert = [&] {
      try {
        insert();
      } catch (const std::exception& error) {
        faults.push_back(std::string("a write after the moment failed: ") + error.what());
      }
    };
    // Each round inserts once on its own and once inside a read: three rounds give six rows, which
    // the check below expects.
    for (int i = 0; i < 3; ++i) {
      try_insert();
      db->read([&](storage::Transaction&) { try_insert(); });
    }
    const int64_t rows = db->read([](storage::Transaction& tx) {
      auto row = tx.prepare("SELECT count(*) FROM t");
      row.step();
      return row.integer(0);
    });
    CHECK_OR_NOTE(faults, rows == 6, "every write after the moment was kept");
    // Connections are closed before the folder is removed.
    db.reset();
    fs::remove_all(dir);
  });
  EXPECT_EQ(faults, "");
}

TEST(SQLiteReadOnlyMoment, WritesAnswerPlainlyDuringItAndWorkAfterIt) {
  const std::string faults = run_unprivileged([](std::vector<std::string>& faults) {
    TestService service;
    const std::string token = service.sign_in("13700000004");
    const fs::path db = service.data_dir() / "tessaro.db";
    // Many writes at once make the pool open connections while the folder is read-only.
    const auto burst = [&](int round) {
      std::vector<Reply> replies(24);
      std::vector<std::thread> threads;
      for (size_t i = 0; i < replies.size(); ++i) {
        threads.emplace_back([&, i] {
          replies[i] = service.post(
              "/api/vip/update_nickname",
              {{"newNickname", "名" + std::to_string(round) + "-" + std::to_string(i)}}, token);
        });
      }
      for (auto& thread : threads) thread.join();
      return replies;
    };

    read_only_moment(service.data_dir(), db, true);
    int refused = 0;
    // Stops after the first round in which any write was refused, and tries at most 20 rounds.
    for (int round = 0; round < 20 && refused == 0; ++round) {
      for (const Reply& reply : burst(round)) {
        if (reply.status() == 200) continue;
        ++refused;
        // Any reply other than 200 must be a 503 carrying the folder-not-writable text.
        CHECK_OR_NOTE(faults, reply.status() == 503, "a refused write answers 503: " + reply.text);
        CHECK_OR_NOTE(faults, reply.message().find("数据文件夹不可写") != std::string::npos,
                      "the answer says the folder is not writable: " + reply.text);
      }
    }
    CHECK_OR_NOTE(faults, refused > 0, "some write met a connection opened in the moment");
    read_only_moment(service.data_dir(), db, false);

    // After the moment, every one of the 72 writes in three bursts must succeed.
    for (int round = 0; round < 3; ++round) {
      for (const Reply& reply : burst(100 + round)) {
        CHECK_OR_NOTE(faults, reply.status() == 200, "a write after the moment: " + reply.text);
      }
    }
    // The same message must also reach the service log.
    std::ifstream log(service.data_dir() / "service.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    CHECK_OR_NOTE(faults, text.find("数据文件夹不可写") != std::string::npos,
                  "the log says the folder is not writable");
  });
  EXPECT_EQ(faults, "");
}

}  // namespace
}  // namespace tessaro::service::testing
