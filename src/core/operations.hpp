#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

#include "result.hpp"

namespace tessaro {

enum class ArgType { String, Integer, Object, StringOrObject };

struct ArgSpec {
  std::string_view name;
  ArgType type;
  bool required = true;
};

// A host operation the page may call by name, with the named arguments it takes.
struct OperationSpec {
  std::string_view name;
  std::span<const ArgSpec> args;
};

// Every operation the host knows, granted or not.
std::span<const OperationSpec> known_operations();
const OperationSpec* find_operation(std::string_view name);

// Whether the window with this label may call the operation. Only "main" holds grants.
bool is_granted(std::string_view window_label, std::string_view operation);

// Checks a call before it runs: the operation exists, the window holds its grant, and every
// argument is present with the right type. The error texts name the operation and argument.
Result<void> check_call(std::string_view window_label, std::string_view operation,
                        const nlohmann::json& args);

}  // namespace tessaro
