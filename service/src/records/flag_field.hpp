#pragma once

#include <optional>
#include <string>

#include "core/fields.hpp"

namespace tessaro::service::records {

// A switch sent as 1/0 (or as true/false): nullopt when absent; any other value is rejected
// through `in` with a message naming the field.
inline std::optional<bool> optional_bit(Fields& in, const nlohmann::json& body, const char* name,
                                        const char* label) {
  const auto found = body.find(name);
  if (found != body.end() && found->is_boolean()) return found->get<bool>();
  const auto value = in.optional_integer(name, label);
  if (!value) return std::nullopt;
  if (*value != 0 && *value != 1) {
    in.reject(std::string(label) + "（" + name + "）必须是 0 或 1");
    return std::nullopt;
  }
  return *value == 1;
}

// The same, required.
inline bool bit(Fields& in, const nlohmann::json& body, const char* name, const char* label) {
  if (!in.ok()) return false;
  const auto found = body.find(name);
  if (found == body.end() || found->is_null()) {
    in.reject(std::string("缺少") + label + "（" + name + "）");
    return false;
  }
  return optional_bit(in, body, name, label).value_or(false);
}

}  // namespace tessaro::service::records
