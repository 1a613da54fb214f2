/*
 * Tests the file-name check, the whole-or-nothing write and the host's save_file operation driven
 * through JSON messages. TempFolder makes a folder with mkdtemp and removes it on destruction. The
 * SaveFileOperation fixture records each dialog request and keeps the dialog's answer callback.
 * send posts a message, and choose calls the kept answer and then pumps the FakeEngine until a
 * reply arrives. Tests can therefore check both the moment before the user chooses and the final
 * reply.
 */
#include "app/save_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "app/host_operations.hpp"
#include "logic/read_file.hpp"
#include "testing/fake_engine.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tessaro::app::proposed_file_name;
using tessaro::app::write_text_file;
using tessaro::testing::FakeEngine;

// Reads in binary so the bytes come back unchanged for exact comparison.
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// Names are sorted so comparisons do not depend on directory order, and a leftover temporary file
// shows up in the result.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "tessaro-save-XXXXXX").string();
    m_path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    // Permissions go back to owner_all first so that remove_all can enter a folder a test made
    // read-only. Errors are ignored because this is a destructor.
    fs::permissions(m_path, fs::perms::owner_all, ignored);
    fs::remove_all(m_path, ignored);
  }
  const fs::path& path() const { return m_path; }

 private:
  fs::path m_path;
};

TEST(ProposedFileName, OnlyAPlainNameIsTaken) {
  struct Case {
    std::string name;
    bool taken;
  };
  // The cases cover non-ASCII bytes, both kinds of separator, an embedded NUL, a newline, and
  // lengths on either side of kMaxFileNameBytes: 255 is taken and 256 refused.
  const Case cases[] = {
      {"笔记.md", true},
      {"Trip plan (2).md", true},
      {"", false},
      {".", false},
      {"..", false},
      {"../evil.md", false},
      {"/etc/passwd", false},
      {"dir/file.md", false},
      {"dir\\file.md", false},
      {std::string("a\0b.md", 6), false},
      {"line\nbreak.md", false},
      {std::string(256, 'a'), false},
      {std::string(255, 'a'), true},
  };
  for (const Case& c : cases) {
    auto checked = proposed_file_name(c.name);
    EXPECT_EQ(checked.ok(), c.taken) << c.name;
    if (checked) {
      EXPECT_EQ(checked.value(), c.name);
    }
  }
}

TEST(WriteTextFile, WritesTheWholeTextAndLeavesNothingElse) {
  TempFolder folder;
  const fs::path target = folder.path() / "note.md";
  ASSERT_TRUE(write_text_file(target, "# 标题\n\ntext\n"));
  EXPECT_EQ(contents(target), "# 标题\n\ntext\n");
  // Saving again replaces the old text and keeps the file's permissions.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(write_text_file(target, "new"));
  EXPECT_EQ(contents(target), "new");
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // Only the target remains, because the temporary file was renamed away rather than left beside
  // it.
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"note.md"});
}

TEST(WriteTextFile, AFailureKeepsWhatWasThereAndSaysWhy) {
  TempFolder folder;
  // The parent folder does not exist, so mkstemp fails first and the error is the system's ENOENT
  // text.
  auto missing = write_text_file(folder.path() / "no-such-folder" / "a.md", "x");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, tessaro::os_error_text(ENOENT));

  const fs::path target = folder.path() / "kept.md";
  ASSERT_TRUE(write_text_file(target, "old"));
  if (::geteuid() != 0) {  // root writes into read-only folders anyway
    // The folder allows only read and execute, so it can be listed but no temporary file can be
    // created in it.
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    auto refused = write_text_file(target, "new");
    EXPECT_FALSE(refused);
    fs::permissions(folder.path(), fs::perms::owner_all);
  }
  // Whether or not the refused write ran, the earlier text and the single file remain.
  EXPECT_EQ(contents(target), "old");
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"kept.md"});
}

// The host's save operation with a dialog the test answers in place of the user.
class SaveFileOperation : public ::testing::Test {
 protected:
  SaveFileOperation() {
    m_operations.use_save_dialog([this](const tessaro::platform::SaveDialogRequest& request,
                                        tessaro::platform::SaveDialogAnswer answer) {
      m_requests.push_back(request);
      m_answer = std::move(answer);
    });
  }

  // Sends a call; the answer may come later (see settle()).
  void send(const json& args, const std::string& window = "main") {
    m_reply = json();
    auto reply = [this](std::string text) { m_reply = json::parse(text); };
    const std::string message = json{{"id", 7}, {"name", "save_file"}, {"args", args}}.dump();
    // The main window goes to the fixture's own operations. Any other window name builds a fresh
    // HostOperations bound to that window; its dialog records the request but drops the answer.
    if (window == "main") return m_operations.handle_message(message, reply);
    tessaro::app::HostOperations other(m_engine, {"Tessaro", "0.1.0", "x"}, window);
    other.use_save_dialog([this](const auto& request, auto) { m_requests.push_back(request); });
    other.handle_message(message, reply);
  }

  // The user's choice in the dialog, then whatever the host does on its threads until it answers.
  json choose(std::optional<fs::path> path) {
    EXPECT_TRUE(m_answer);
    auto answer = std::move(m_answer);
    // Cleared explicitly because the state of a moved-from function object is unspecified. A later
    // choose with no new dialog then fails the check above.
    m_answer = nullptr;
    answer(std::move(path));
    // Runs queued engine work until the reply is set, sleeping 10 ms when nothing was queued. It
    // gives up after 500 rounds, which is about five seconds if every round is idle.
    for (int i = 0; m_reply.is_null() && i < 500; ++i) {
      if (m_engine.run_queued() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return m_reply;
  }

  FakeEngine m_engine;
  tessaro::app::HostOperations m_operations{
      m_engine, {"Tessaro", "0.1.0", "com.lumo.tessaro"}, "main"};
  std::vector<tessaro::platform::SaveDialogRequest> m_requests;
  tessaro::platform::SaveDialogAnswer m_answer;
  json m_reply;
  TempFolder m_folder;
};

TEST_F(SaveFileOperation, WritesOnlyTheChosenPathAndAnswersIt) {
  send({{"fileName", "Trip.md"}, {"text", "# Trip\n"}, {"title", "导出为 Markdown"}});
  ASSERT_EQ(m_requests.size(), 1u);
  EXPECT_EQ(m_requests[0].suggested_name, "Trip.md");
  EXPECT_EQ(m_requests[0].title, "导出为 Markdown");
  EXPECT_EQ(m_requests[0].filter_patterns, (std::vector<std::string>{"*.md", "*.markdown"}));
  // The reply waits for the dialog's answer, so none exists before choose.
  EXPECT_TRUE(m_reply.is_null()) << "answered before the user chose";

  const fs::path chosen = m_folder.path() / "elsewhere.md";
  json reply = choose(chosen);
  EXPECT_EQ(reply["ok"], true) << reply.dump();
  // The reply reports the path the user chose, not the name the page suggested.
  EXPECT_EQ(reply["value"], chosen.string());
  EXPECT_EQ(contents(chosen), "# Trip\n");
  EXPECT_EQ(names_in(m_folder.path()), std::vector<std::string>{"elsewhere.md"});
}

TEST_F(SaveFileOperation, ACancelWritesNothingAndTheNextSaveMayOpen) {
  send({{"fileName", "a.md"}, {"text", "x"}});
  json reply = choose(std::nullopt);
  EXPECT_EQ(reply["ok"], true);
  // A cancel is a successful call whose value is null.
  EXPECT_TRUE(reply["value"].is_null());
  EXPECT_TRUE(names_in(m_folder.path()).empty());

  send({{"fileName", "b.md"}, {"text", "y"}});
  EXPECT_EQ(m_requests.size(), 2u);
}

TEST_F(SaveFileOperation, RefusesPathsFromThePageAndASecondDialog) {
  for (const char* name : {"../../.bashrc", "/tmp/x.md", "a/b.md", ""}) {
    send({{"fileName", name}, {"text", "x"}});
    EXPECT_EQ(m_reply["ok"], false) << name;
  }
  // A call that carries a path but no text is refused before any dialog opens.
  send({{"fileName", "a.md"}, {"path", (m_folder.path() / "a.md").string()}});
  EXPECT_EQ(m_reply["ok"], false) << "text is required";
  EXPECT_TRUE(m_requests.empty()) << "no dialog for a refused call";

  send({{"fileName", "a.md"}, {"text", "x"}});
  // A second call while the first dialog is still unanswered is refused with an "already open"
  // error and opens no dialog.
  send({{"fileName", "b.md"}, {"text", "y"}});
  EXPECT_EQ(m_reply["ok"], false);
  EXPECT_NE(m_reply["error"].get<std::string>().find("already open"), std::string::npos);
  EXPECT_EQ(m_requests.size(), 1u);
  EXPECT_TRUE(names_in(m_folder.path()).empty());
}

TEST_F(SaveFileOperation, AFailedWriteIsAnsweredWithTheSystemText) {
  send({{"fileName", "a.md"}, {"text", "x"}});
  json reply = choose(m_folder.path() / "missing" / "a.md");
  EXPECT_EQ(reply["ok"], false);
  EXPECT_EQ(reply["error"], tessaro::os_error_text(ENOENT));
}

TEST_F(SaveFileOperation, OnlyTheMainWindowHoldsItAndOnlyWithADialog) {
  send({{"fileName", "a.md"}, {"text", "x"}}, "popup");
  EXPECT_EQ(m_reply["ok"], false);
  EXPECT_NE(m_reply["error"].get<std::string>().find("not allowed"), std::string::npos);
  EXPECT_TRUE(m_requests.empty());

  tessaro::app::HostOperations without(m_engine, {"Tessaro", "0.1.0", "x"}, "main");
  json reply;
  // Operations built without use_save_dialog do not know save_file at all.
  without.handle_message(R"({"id":1,"name":"save_file","args":{"fileName":"a.md","text":"x"}})",
                         [&](std::string text) { reply = json::parse(text); });
  EXPECT_EQ(reply["error"], "unknown operation `save_file`");
}

}  // namespace
