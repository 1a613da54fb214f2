# The conversations family: conversations and their messages.
# Included from service/CMakeLists.txt; paths are relative to service/.
target_sources(tessaro_service_core PRIVATE
  src/conversations/client_message_html.cpp
  src/conversations/conversation_json.cpp
  src/conversations/conversation_migrations.cpp
  src/conversations/conversation_routes.cpp
  src/conversations/message_list_text.cpp
  src/conversations/sql_conversation_store.cpp
  src/conversations/summary_list_text.cpp
)

target_sources(service_data_tests PRIVATE
  tests/client_input_contract_test.cpp
  tests/conversation_contract_test.cpp
  tests/conversation_store_test.cpp
  tests/message_list_text_test.cpp
  tests/summary_list_text_test.cpp
)
