# The models family: models, model types (seeded shared vocabulary) and providers (secrets sealed).
# Included from service/CMakeLists.txt; paths are relative to service/.
target_sources(tessaro_service_core PRIVATE
  src/models/model_routes.cpp
  src/models/model_type_routes.cpp
  src/models/model_type_seeds.cpp
  src/models/models_migrations.cpp
  src/models/models_routes.cpp
  src/models/provider_check_routes.cpp
  src/models/provider_routes.cpp
  src/models/sealed_values.cpp
  src/models/secret_box.cpp
  src/models/sql_model_store.cpp
  src/models/sql_model_type_store.cpp
  src/models/sql_provider_store.cpp
)

target_sources(service_data_tests PRIVATE
  tests/models_contract_test.cpp
  tests/provider_check_contract_test.cpp
)
