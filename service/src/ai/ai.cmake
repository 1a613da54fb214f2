# The AI family: chat calls to OpenAI-compatible vendors, answer rendering, message search.
# Included from service/CMakeLists.txt after the core library and the HTTP front-end.
pkg_check_modules(CMARK_GFM REQUIRED IMPORTED_TARGET libcmark-gfm)
# libcurl and poppler are not linked into the service: it loads libcurl.so.4 at the first vendor
# call (src/ai/libcurl_calls.cpp) and the PDF module below at the first PDF attachment, so a
# process that uses neither never maps them or the many libraries they bring.
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(POPPLER_CPP REQUIRED IMPORTED_TARGET poppler-cpp)
# The extensions library ships without a pkg-config file.
find_library(CMARK_GFM_EXTENSIONS_LIBRARY NAMES cmark-gfm-extensions REQUIRED)

target_sources(tessaro_service_core PRIVATE
  src/ai/ai_migrations.cpp
  src/ai/ai_routes.cpp
  src/ai/answer_lanes.cpp
  src/ai/assistant_call.cpp
  src/ai/chat_call.cpp
  src/ai/chat_stream_call.cpp
  src/ai/code_block_html.cpp
  src/ai/connection_check.cpp
  src/ai/context_window.cpp
  src/ai/copilot_call.cpp
  src/ai/curl_http_get.cpp
  src/ai/curl_http_post.cpp
  src/ai/curl_transfer.cpp
  src/ai/data_url.cpp
  src/ai/document_context.cpp
  src/ai/document_markdown.cpp
  src/ai/html_text.cpp
  src/ai/libcurl_calls.cpp
  src/ai/limited_child.cpp
  src/ai/line_stream.cpp
  src/ai/local_model_servers.cpp
  src/ai/markdown_html.cpp
  src/ai/math_spans.cpp
  src/ai/model_directory.cpp
  src/ai/network_address.cpp
  src/ai/openai_client.cpp
  src/ai/pdf_module_loader.cpp
  src/ai/pdf_text.cpp
  src/ai/postgres_ai_store.cpp
  src/ai/reasoning_split.cpp
  src/ai/reply_pace.cpp
  src/ai/search_call.cpp
  src/ai/search_scoring.cpp
  src/ai/sqlite_ai_store.cpp
  src/ai/think_stream.cpp
  src/ai/store_model_directory.cpp
  src/ai/title_proposal.cpp
  src/ai/user_turn.cpp
  src/ai/utf8_text.cpp
  src/ai/vendor.cpp
  src/ai/vendor_gate.cpp
  src/ai/vendor_stream.cpp
  src/ai/vector_text.cpp
)
target_include_directories(tessaro_service_core PRIVATE ${CURL_INCLUDE_DIRS})
target_link_libraries(tessaro_service_core PRIVATE
  PkgConfig::CMARK_GFM ${CMARK_GFM_EXTENSIONS_LIBRARY})

# Everything that touches poppler, as a module the service loads before its first PDF read.
# Every program of the build tree finds it in <build>/lib/tessaro/modules
# (src/ai/pdf_module_loader.cpp);
# packaging/CMakeLists.txt installs it beside each packaged program.
add_library(tessaro_pdf MODULE src/ai/pdf_module.cpp)
target_include_directories(tessaro_pdf PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(tessaro_pdf PRIVATE PkgConfig::POPPLER_CPP)
set_target_properties(tessaro_pdf PROPERTIES OUTPUT_NAME tessaro-pdf
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/tessaro/modules
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
# Whatever links the service can read PDFs as soon as it is built.
add_dependencies(tessaro_service_core tessaro_pdf)

add_executable(service_ai_tests
  tests/ai_assistant_contract_test.cpp
  tests/ai_assistant_test.cpp
  tests/ai_chat_call_test.cpp
  tests/ai_chat_stream_contract_test.cpp
  tests/ai_contract_test.cpp
  tests/ai_document_context_test.cpp
  tests/ai_fake_vendor.cpp
  tests/ai_limits_test.cpp
  tests/ai_markdown_test.cpp
  tests/ai_pieces_test.cpp
  tests/ai_search_test.cpp
  tests/ai_stream_pieces_test.cpp
  tests/ai_think_stream_test.cpp
  tests/ai_vendor_client_test.cpp
  tests/ai_vendor_guard_test.cpp
)
target_include_directories(service_ai_tests PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(service_ai_tests PRIVATE service_test_fixture tessaro_service_http PkgConfig::HTTPLIB
  PkgConfig::CMARK_GFM ${CMARK_GFM_EXTENSIONS_LIBRARY} PkgConfig::SODIUM GTest::gtest_main)
service_test_headers(service_ai_tests)
gtest_discover_tests(service_ai_tests)

# Benchmark (figures, not a test): bench/service-chat.sh builds and runs it.
add_executable(service-chat EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/service-chat.cpp tests/ai_fake_vendor.cpp)
target_link_libraries(service-chat PRIVATE service_bench_support)

# Benchmark (figures, not a test): bench/assistant-stream.sh builds and runs it.
add_executable(assistant-stream EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/assistant-stream.cpp tests/ai_fake_vendor.cpp)
target_link_libraries(assistant-stream PRIVATE service_bench_support)
