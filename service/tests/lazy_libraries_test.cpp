// The libraries only some uses of the service need (PostgreSQL's client, libcurl, poppler) are
// mapped when that use first comes, never when the service opens. This program links none of
// them, so what /proc/self/maps shows is the service's own doing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <variant>

#include "ai/http_post.hpp"
#include "ai/pdf_module_loader.hpp"
#include "ai/pdf_text.hpp"
#include "ai_pdf_fixture.hpp"
#include "core/shared_library.hpp"
#include "tessaro/service/core.hpp"

namespace tessaro::service {
namespace {

bool mapped(const std::string& file_fragment) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(file_fragment) != std::string::npos) return true;
  }
  return false;
}

struct Mapped {
  bool libpq, libcurl, poppler, module;
};

Mapped now_mapped() {
  return {mapped("/libpq.so"), mapped("/libcurl.so"), mapped("/libpoppler"),
          mapped("/libtessaro-pdf.so")};
}

void expect_mapped(const Mapped& expected, const char* after) {
  const Mapped found = now_mapped();
  EXPECT_EQ(found.libpq, expected.libpq) << "libpq, after " << after;
  EXPECT_EQ(found.libcurl, expected.libcurl) << "libcurl, after " << after;
  EXPECT_EQ(found.poppler, expected.poppler) << "poppler, after " << after;
  EXPECT_EQ(found.module, expected.module) << "the PDF module, after " << after;
}

std::filesystem::path temp_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessaro-lazy-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// In order, in one process: each step may map its own library and no other.
TEST(LazyLibraries, EachLibraryIsMappedAtItsFirstUseAndNotBefore) {
  const auto folder = temp_folder();
  {
    Config config;
    config.data_dir = folder / "sqlite";
    std::filesystem::create_directories(config.data_dir);
    config.log_to_stderr = false;
    auto service = Service::open(config);
    Request health;
    health.method = "POST";
    health.path = "/api/health";
    EXPECT_EQ(service->handle(health).status, 200);
    expect_mapped({false, false, false, false}, "opening the service on SQLite");
  }

  const auto read = ai::extract_pdf_text(testing::make_pdf({"Lazy page"}));
  ASSERT_TRUE(std::holds_alternative<ai::PdfText>(read));
  EXPECT_EQ(std::get<ai::PdfText>(read).text, "Lazy page");
  // Loaded by this process, before the child that read the file was forked.
  expect_mapped({false, false, true, true}, "reading a PDF");

  ai::HttpPostRequest call;
  call.url = "http://127.0.0.1:9/v1/chat/completions";
  call.body = "{}";
  call.connect_timeout = std::chrono::milliseconds(2000);
  call.timeout = std::chrono::milliseconds(2000);
  // Refused by the address guard once libcurl has resolved the name: libcurl really ran.
  EXPECT_EQ(ai::http_post(call).transport, ai::HttpPostResult::Transport::address_refused);
  expect_mapped({false, true, true, true}, "a vendor call");

  {
    Config config;
    config.data_dir = folder / "postgres";
    std::filesystem::create_directories(config.data_dir);
    config.log_to_stderr = false;
    // Nothing listens on port 1: the open fails, after libpq tried to connect.
    config.database = "postgresql://127.0.0.1:1/tessaro?connect_timeout=2";
    try {
      Service::open(config);
      ADD_FAILURE() << "a database nobody serves opened";
    } catch (const std::runtime_error& failure) {
      EXPECT_NE(std::string(failure.what()).find("cannot connect to the database"),
                std::string::npos)
          << failure.what();
    }
    expect_mapped({true, true, true, true}, "opening a PostgreSQL database");
  }
  std::filesystem::remove_all(folder);
}

// Run twice: here, it starts a copy of this program from a folder with no module beside it, which
// then reads a PDF (the variable tells it it is the copy).
TEST(PdfModule, WithoutTheModuleAPdfIsRefusedAsSuchAndTheLogSaysWhy) {
  if (std::getenv("TESSARO_TEST_NO_PDF_MODULE") != nullptr) {
    const auto read = ai::extract_pdf_text(testing::make_pdf({"Lazy page"}));
    ASSERT_TRUE(std::holds_alternative<ai::PdfFailure>(read));
    EXPECT_EQ(std::get<ai::PdfFailure>(read), ai::PdfFailure::no_reader);
    // Not a PDF at all is still the file's fault, with or without the module.
    EXPECT_EQ(std::get<ai::PdfFailure>(ai::extract_pdf_text("hello")), ai::PdfFailure::unreadable);
    EXPECT_FALSE(mapped("/libpoppler"));
    return;
  }
  const auto folder = temp_folder();
  std::filesystem::create_directories(folder / "bin");
  const auto copy = folder / "bin" / "lazy_libraries_test";
  std::filesystem::copy_file("/proc/self/exe", copy);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  const std::string log = (folder / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string program = copy.string();
  std::string filter =
      "--gtest_filter=PdfModule.WithoutTheModuleAPdfIsRefusedAsSuchAndTheLogSaysWhy";
  std::string marker = "TESSARO_TEST_NO_PDF_MODULE=1";
  char* argv[] = {program.data(), filter.data(), nullptr};
  char* envp[] = {marker.data(), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  std::ifstream file(log);
  const std::string said((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << said;
  EXPECT_NE(said.find("PDF attachments cannot be read: no libtessaro-pdf.so in " +
                      (folder / "lib" / "lazy_libraries_test" / "modules").string()),
            std::string::npos)
      << said;
  std::filesystem::remove_all(folder);
}

TEST(SharedLibrary, AMissingLibraryOrFunctionMakesItUnusableAndSaysWhich) {
  struct Case {
    const char* soname;
    const char* function;
    bool usable;
    const char* error_names;
  };
  const Case cases[] = {
      {"libc.so.6", "strlen", true, ""},
      {"libc.so.6", "tessaro_no_such_function", false,
       "libc.so.6 has no function tessaro_no_such_function"},
      {"libtessaro-no-such-library.so.1", "strlen", false,
       "cannot load libtessaro-no-such-library.so.1"},
  };
  for (const Case& c : cases) {
    SharedLibrary library(c.soname);
    size_t (*function)(const char*) = nullptr;
    library.find(function, c.function);
    // A later function that is present does not make the library usable again.
    size_t (*present)(const char*) = nullptr;
    library.find(present, "strlen");
    EXPECT_EQ(library.usable(), c.usable) << c.soname << " " << c.function;
    EXPECT_EQ(function != nullptr, c.usable) << c.soname << " " << c.function;
    EXPECT_NE(library.error().find(c.error_names), std::string::npos) << library.error();
    if (c.usable) {
      EXPECT_EQ(function("four"), 4u);
    }
  }
}

TEST(PdfModule, EachProgramLooksInItsOwnLibFolderThenInTheBuildTreesShared) {
  struct Case {
    const char* program;
    std::vector<std::string> places;
  };
  const Case cases[] = {
      {"/usr/bin/tessaro", {"/usr/lib/tessaro/modules/libtessaro-pdf.so"}},
      {"/usr/bin/tessaro-service",
       {"/usr/lib/tessaro-service/modules/libtessaro-pdf.so",
        "/usr/lib/tessaro/modules/libtessaro-pdf.so"}},
      {"/b/service/service_ai_tests",
       {"/b/lib/service_ai_tests/modules/libtessaro-pdf.so",
        "/b/lib/tessaro/modules/libtessaro-pdf.so"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> places;
    for (const auto& place : ai::pdf_module_places(c.program)) places.push_back(place.string());
    EXPECT_EQ(places, c.places) << c.program;
  }
}

}  // namespace
}  // namespace tessaro::service
