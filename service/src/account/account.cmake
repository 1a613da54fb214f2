# The account family: captcha, sign-in codes and limits, sessions, profile.
# Included from service/CMakeLists.txt; paths are relative to service/.
target_sources(tessaro_service_core PRIVATE
  src/account/account_migrations.cpp
  src/account/captcha.cpp
  src/account/profile_routes.cpp
  src/account/profile_rules.cpp
  src/account/signin_limits.cpp
  src/account/signin_routes.cpp
  src/account/sms_code.cpp
  src/account/sql_account_store.cpp
)

target_sources(service_tests PRIVATE
  tests/profile_contract_test.cpp
  tests/signin_contract_test.cpp
  tests/signin_limits_contract_test.cpp
)
