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

// Whether the window with this label holds grants at all: the main window holds every
// operation the host offers, any other window none.
bool holds_grants(std::string_view window_label);

// Checks a call of a known operation before it runs: the window holds grants and every
// argument is present with the right type. The error texts name the operation and argument.
Result<void> check_call(std::string_view window_label, std::string_view operation,
                        std::span<const ArgSpec> arg_specs, const nlohmann::json& args);

// The refusal of an operation the host does not offer to the page.
Error unknown_operation(std::string_view operation);

}  // namespace tessaro
