#pragma once

// The libcurl functions the vendor calls use, found in libcurl.so.4 the first time a vendor is
// called: a program that never calls one never maps libcurl and the TLS, LDAP and Kerberos
// libraries it brings. The header is only for the types and constants.

#include <curl/curl.h>

#include <string>

namespace tessaro::service::ai {

struct LibcurlCalls {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;  // variadic, as libcurl declares it
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_getinfo) easy_getinfo;  // variadic
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
};

// Loads libcurl and runs its global set-up, once per process (any thread may be first). Null
// when the library or one of the functions is missing, or the set-up failed; `error`, when
// given, then says why.
const LibcurlCalls* load_libcurl(std::string* error = nullptr);

// The loaded table, for code holding a handle or a header list: they exist only once
// load_libcurl() succeeded.
const LibcurlCalls& libcurl();

}  // namespace tessaro::service::ai
