#include "read_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base64.hpp"

namespace {

namespace fs = std::filesystem;
using tessaro::read_file_as_base64;

class ReadFile : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("tessaro-read-" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  fs::path write(const std::string& name, const std::string& bytes) {
    fs::path path = m_dir / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  fs::path m_dir;
};

TEST_F(ReadFile, WholeFileAsPaddedBase64) {
  struct Case {
    std::string bytes;
    const char* text;
  } cases[] = {
      {"", ""},
      {"a", "YQ=="},
      {"ab", "YWI="},
      {"abc", "YWJj"},
      {std::string("\x89PNG\r\n\x1a\n\0", 9), "iVBORw0KGgoA"},
  };
  for (const auto& c : cases) {
    auto text = read_file_as_base64(write("f.bin", c.bytes));
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_EQ(text.value(), c.text);
  }

  std::string large(3 * 1024 * 1024 + 1, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7919 % 251);
  auto text = read_file_as_base64(write("large.bin", large));
  ASSERT_TRUE(text);
  EXPECT_EQ(tessaro::base64_decode(text.value()), large);
}

TEST_F(ReadFile, RelativePathsResolveAgainstTheCurrentFolder) {
  write("relative.txt", "hi");
  const fs::path before = fs::current_path();
  fs::current_path(m_dir);
  auto text = read_file_as_base64("relative.txt");
  fs::current_path(before);
  ASSERT_TRUE(text);
  EXPECT_EQ(text.value(), "aGk=");
}

TEST_F(ReadFile, FailuresCarryTheSystemTextAndCode) {
  struct Case {
    fs::path path;
    int code;
  } cases[] = {
      {m_dir / "missing.png", ENOENT},
      {m_dir, EISDIR},
      {m_dir / "missing-folder" / "a.png", ENOENT},
      {write("plain", "x") / "child", ENOTDIR},
  };
  for (const auto& c : cases) {
    auto text = read_file_as_base64(c.path);
    ASSERT_FALSE(text) << c.path;
    EXPECT_EQ(text.error().message,
              std::string(std::strerror(c.code)) + " (os error " + std::to_string(c.code) + ")");
  }
  EXPECT_EQ(tessaro::os_error_text(ENOENT), std::string(std::strerror(ENOENT)) + " (os error 2)");
}

TEST_F(ReadFile, UnreadableFileIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  fs::path path = write("secret", "x");
  fs::permissions(path, fs::perms::none);
  auto text = read_file_as_base64(path);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().message, std::string(std::strerror(EACCES)) + " (os error 13)");
}

TEST_F(ReadFile, FileAnotherProgramHoldsAndLocksIsStillReadAndLeftUsable) {
  const fs::path path = write("held.txt", "shared");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another program: open for writing, take an exclusive lock and keep it.
    int fd = ::open(path.c_str(), O_RDWR);
    ::flock(fd, LOCK_EX);
    ::write(ready[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);

  auto text = read_file_as_base64(path);
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(text.value(), "c2hhcmVk");

  // Reading took no lock of its own: the file can still be written and deleted meanwhile.
  std::ofstream(path, std::ios::app) << "!";
  EXPECT_TRUE(fs::remove(path));

  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST_F(ReadFile, SizeReportedAsZeroIsOnlyAHint) {
  // Files under /proc report no size but have content.
  auto bytes = tessaro::read_whole_file("/proc/self/status");
  ASSERT_TRUE(bytes);
  EXPECT_NE(bytes.value().find("Name:"), std::string::npos);
}

}  // namespace
