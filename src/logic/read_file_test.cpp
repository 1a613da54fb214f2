/*
 * Exercises read_whole_file and read_file_as_base64 on real files in a per-process temporary
 * folder, which the fixture creates before each test and removes after it. The tests cover
 * encoding, relative paths, system error texts, permission refusal, reading a file another process
 * holds locked, the type and size limits, and files that report no size. Errors are compared with
 * the exact text built from strerror and the code.
 */
#include "read_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    // The process id in the name keeps test runs going on at the same time from sharing a folder.
    m_dir = fs::temp_directory_path() / ("tessaro-read-" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  fs::path write(const std::string& name, const std::string& bytes) {
    fs::path path = m_dir / name;
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // path is returned.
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

  // A multi-megabyte file whose length leaves a remainder of one when divided by three, so its
  // base64 ends in padding and must still decode back to the same bytes.
  std::string large(3 * 1024 * 1024 + 1, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7919 % 251);
  auto text = read_file_as_base64(write("large.bin", large));
  ASSERT_TRUE(text);
  EXPECT_EQ(tessaro::base64_decode(text.value()), large);
}

TEST_F(ReadFile, RelativePathsResolveAgainstTheCurrentFolder) {
  write("relative.txt", "hi");
  const fs::path before = fs::current_path();
  // The current folder is process-wide, so it is restored right after the read, before any
  // assertion can return early.
  fs::current_path(m_dir);
  auto text = read_file_as_base64("relative.txt");
  fs::current_path(before);
  ASSERT_TRUE(text);
  EXPECT_EQ(text.value(), "aGk=");
}

// A path that runs through a regular file as if it were a folder fails with ENOTDIR. A missing
// folder along the way fails with ENOENT, just like a missing file.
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

// Reads `path` as an unprivileged user: permissions do not bind the superuser, and the test run
// may well be root, so a root run drops to "nobody" in a child process first.
std::string read_error_as_unprivileged(const fs::path& path) {
  // Without root, permissions already bind, so the read runs in this process.
  if (::geteuid() != 0) {
    auto text = read_file_as_base64(path);
    return text ? "read" : text.error().message;
  }
  int out[2];
  if (::pipe(out) != 0) return "pipe failed";
  pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    std::string message = "could not drop privileges";
    // The group is dropped before the user, because once setuid has left root the process can no
    // longer change its group.
    if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
      auto text = read_file_as_base64(path);
      message = text ? "read" : text.error().message;
    }
    (void)!::write(out[1], message.data(), message.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string message;
  char buffer[256];
  // Reading stops at end of input, which comes only once every write end is closed. The parent
  // closed its own end before this loop, and the child's closes when it exits.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
  ::close(out[0]);
  ::waitpid(child, nullptr, 0);
  return message;
}

TEST_F(ReadFile, UnreadableFileIsRefused) {
  fs::path path = write("secret", "x");
  fs::permissions(path, fs::perms::none);
  EXPECT_EQ(read_error_as_unprivileged(path),
            std::string(std::strerror(EACCES)) + " (os error 13)");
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
  // Blocks until the child has taken its lock, so the read below really meets a locked file.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);

  auto text = read_file_as_base64(path);
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(text.value(), "c2hhcmVk");

  // Reading took no lock of its own: the file can still be written and deleted meanwhile.
  std::ofstream(path, std::ios::app) << "!";
  // Both the append and the removal succeed while the lock holder is still running.
  EXPECT_TRUE(fs::remove(path));

  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

std::string error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

TEST_F(ReadFile, OnlyRegularFilesUpToTheLimit) {
  const fs::path fifo = m_dir / "pipe.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The link points at a regular file, so the checks on the opened file see the link's target.
  fs::create_symlink(write("target.png", "abc"), m_dir / "link.png");
  // The limit is inclusive: six bytes under a limit of six are read, seven fail with EFBIG, and an
  // empty file passes even a limit of zero.
  struct Case {
    fs::path path;
    size_t limit;
    const char* outcome;  // base64, or the error code's text
    int code;
  } cases[] = {
      {write("at-limit.png", "abcdef"), 6, "YWJjZGVm", 0},
      {write("over-limit.png", "abcdefg"), 6, nullptr, EFBIG},
      {write("empty.png", ""), 0, "", 0},
      // A named pipe would block a reader until someone writes: refused without opening a wait.
      {fifo, 100, nullptr, EINVAL},
      {"/dev/zero", 100, nullptr, EINVAL},
      {m_dir, 100, nullptr, EISDIR},
      // A link the user dropped is read through.
      {m_dir / "link.png", 100, "YWJj", 0},
  };
  for (const auto& c : cases) {
    auto text = read_file_as_base64(c.path, c.limit);
    if (c.outcome) {
      ASSERT_TRUE(text) << c.path << ": " << text.error().message;
      EXPECT_EQ(text.value(), c.outcome) << c.path;
    } else {
      ASSERT_FALSE(text) << c.path;
      EXPECT_EQ(text.error().message, error_text(c.code)) << c.path;
    }
  }
}

TEST_F(ReadFile, FileWithoutASizeIsCutOffAtTheLimit) {
  // /proc files report no size; the limit still holds while reading.
  auto small = tessaro::read_whole_file("/proc/self/maps", 16);
  // With no size reported, the first buffer is limit + 1 = 17 bytes. Filling all 17 shows the file
  // is longer than 16, which gives EFBIG.
  ASSERT_FALSE(small);
  EXPECT_EQ(small.error().message, error_text(EFBIG));
}

TEST(CheckReadable, TypesAndSizes) {
  struct Case {
    mode_t mode;
    off_t size;
    int code;  // 0: readable
  } cases[] = {
      {S_IFREG | 0644, 0, 0},       {S_IFREG | 0644, 1024, 0},   {S_IFREG | 0644, 1025, EFBIG},
      {S_IFDIR | 0755, 0, EISDIR},  {S_IFIFO | 0600, 0, EINVAL}, {S_IFCHR | 0666, 0, EINVAL},
      {S_IFSOCK | 0777, 0, EINVAL}, {S_IFBLK | 0660, 0, EINVAL},
  };
  for (const auto& c : cases) {
    // With a limit of 1024, a size of 1024 passes and 1025 fails, so the limit itself is allowed.
    auto readable = tessaro::check_readable(c.mode, c.size, 1024);
    EXPECT_EQ(readable.ok(), c.code == 0) << std::oct << c.mode << " " << c.size;
    if (c.code != 0) {
      EXPECT_EQ(readable.error().message, error_text(c.code));
    }
  }
  EXPECT_EQ(tessaro::kMaxReadBytes, 100u * 1024 * 1024);
}

TEST_F(ReadFile, SizeReportedAsZeroIsOnlyAHint) {
  // Files under /proc report no size but have content.
  auto bytes = tessaro::read_whole_file("/proc/self/status");
  // The read must carry on past the reported zero size until read returns 0; otherwise the content
  // would come back empty.
  ASSERT_TRUE(bytes);
  EXPECT_NE(bytes.value().find("Name:"), std::string::npos);
}

}  // namespace
