/*
 * Resolves libcurl's functions from libcurl.so.4 at run time into a LibcurlCalls table and then
 * runs libcurl's global set-up. load_libcurl hands load() to calls_loaded_once, and libcurl()
 * returns the table to callers that already hold a handle or a header list.
 */
#include "ai/libcurl_calls.hpp"

#include "core/shared_library.hpp"

namespace tessaro::service::ai {
namespace {

LoadedCalls<LibcurlCalls> load() {
  SharedLibrary library("libcurl.so.4");
  LoadedCalls<LibcurlCalls> loaded;
  LibcurlCalls& c = loaded.calls;
  library.find(c.global_init, "curl_global_init");
  library.find(c.easy_init, "curl_easy_init");
  library.find(c.easy_cleanup, "curl_easy_cleanup");
  library.find(c.easy_setopt, "curl_easy_setopt");
  library.find(c.easy_perform, "curl_easy_perform");
  library.find(c.easy_getinfo, "curl_easy_getinfo");
  library.find(c.easy_strerror, "curl_easy_strerror");
  library.find(c.slist_append, "curl_slist_append");
  library.find(c.slist_free_all, "curl_slist_free_all");
  loaded.error = library.error();
  // Set-up runs only when every lookup succeeded, because global_init and easy_strerror are called
  // through the pointers that were just found.
  if (loaded.error.empty()) {
    const CURLcode code = c.global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK) loaded.error = std::string("libcurl: ") + c.easy_strerror(code);
  }
  return loaded;
}

}  // namespace

const LibcurlCalls* load_libcurl(std::string* error) {
  return calls_loaded_once<LibcurlCalls, load>(error);
}

const LibcurlCalls& libcurl() {
  return calls_already_loaded(load_libcurl());
}

}  // namespace tessaro::service::ai
