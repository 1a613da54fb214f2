# Rules shared by the families: one id sequence, names, flags, times. No paths of its own.
# Included from service/CMakeLists.txt; paths are relative to service/.
target_sources(tessaro_service_core PRIVATE
  src/records/item_ids.cpp
  src/records/text_rules.cpp
)
