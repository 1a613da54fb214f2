/*
 * Checks a call before it runs. First the window must be the main one, then args must be an
 * object. Then each spec is checked in order, and the first missing or mistyped argument ends the
 * check with an error naming it. Arguments not named in the specs are ignored.
 */
#include "operations.hpp"

#include <string>

namespace tessaro {
namespace {

bool has_type(const nlohmann::json& value, ArgType type) {
  switch (type) {
    case ArgType::String:
      return value.is_string();
    case ArgType::Integer:
      return value.is_number_integer() ||
             (value.is_number_float() && value.get<double>() == static_cast<int64_t>(value));
    case ArgType::Object:
      return value.is_object();
    case ArgType::StringOrObject:
      return value.is_string() || value.is_object();
  }
  return false;
}

std::string_view type_name(ArgType type) {
  switch (type) {
    case ArgType::String:
      return "a string";
    case ArgType::Integer:
      return "an integer";
    case ArgType::Object:
      return "an object";
    case ArgType::StringOrObject:
      return "a string or an object";
  }
  return "";
}

}  // namespace

bool holds_grants(std::string_view window_label) {
  return window_label == "main";
}

Error unknown_operation(std::string_view operation) {
  return Error{"unknown operation `" + std::string(operation) + "`"};
}

Result<void> check_call(std::string_view window_label, std::string_view operation,
                        std::span<const ArgSpec> arg_specs, const nlohmann::json& args) {
  const std::string name(operation);
  if (!holds_grants(window_label))
    return Error{"operation `" + name + "` is not allowed for window `" +
                 std::string(window_label) + "`"};
  if (!args.is_object()) return Error{"arguments of command `" + name + "` must be an object"};
  for (const ArgSpec& arg : arg_specs) {
    auto it = args.find(arg.name);
    // A null value counts as absent. An optional argument may be null, and a required one set to
    // null is reported as missing.
    if (it == args.end() || it->is_null()) {
      if (!arg.required) continue;
      return Error{"command `" + name + "` missing required argument `" + std::string(arg.name) +
                   "`"};
    }
    if (!has_type(*it, arg.type))
      return Error{"invalid argument `" + std::string(arg.name) + "` for command `" + name +
                   "`: expected " + std::string(type_name(arg.type))};
  }
  return {};
}

}  // namespace tessaro
