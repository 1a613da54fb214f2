# The documents family: notes documents, content kept byte for byte.
# Included from service/CMakeLists.txt; paths are relative to service/.
target_sources(tessaro_service_core PRIVATE
  src/documents/background_indexer.cpp
  src/documents/document_migrations.cpp
  src/documents/document_routes.cpp
  src/documents/document_search.cpp
  src/documents/document_text.cpp
  src/documents/postgres_document_index.cpp
  src/documents/sql_document_store.cpp
  src/documents/sqlite_document_index.cpp
)

target_sources(service_data_tests PRIVATE
  tests/background_indexer_test.cpp
  tests/documents_contract_test.cpp
  tests/document_search_test.cpp
)
