#include "operations.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace tessaro {
namespace {

constexpr ArgSpec kListenArgs[] = {{"event", ArgType::String},
                                   {"target", ArgType::StringOrObject, false}};
constexpr ArgSpec kUnlistenArgs[] = {{"id", ArgType::Integer}};
constexpr ArgSpec kOpenArgs[] = {{"path", ArgType::String}};
constexpr ArgSpec kReadFileArgs[] = {{"filePath", ArgType::String}};
constexpr ArgSpec kSetTitleArgs[] = {{"title", ArgType::String}};
constexpr ArgSpec kSetSizeArgs[] = {{"width", ArgType::Integer}, {"height", ArgType::Integer}};

constexpr std::array kOperations = {
    OperationSpec{"window.is_maximized", {}},
    OperationSpec{"window.maximize", {}},
    OperationSpec{"window.unmaximize", {}},
    OperationSpec{"window.toggle_maximize", {}},
    OperationSpec{"window.minimize", {}},
    OperationSpec{"window.close", {}},
    OperationSpec{"window.start_dragging", {}},
    OperationSpec{"window.title", {}},
    OperationSpec{"window.inner_size", {}},
    OperationSpec{"window.outer_size", {}},
    OperationSpec{"window.outer_position", {}},
    OperationSpec{"window.scale_factor", {}},
    OperationSpec{"window.is_minimized", {}},
    OperationSpec{"window.is_focused", {}},
    OperationSpec{"window.is_visible", {}},
    OperationSpec{"window.is_decorated", {}},
    OperationSpec{"window.is_resizable", {}},
    OperationSpec{"window.set_title", kSetTitleArgs},
    OperationSpec{"window.set_size", kSetSizeArgs},
    OperationSpec{"app.name", {}},
    OperationSpec{"app.version", {}},
    OperationSpec{"app.identifier", {}},
    OperationSpec{"event.listen", kListenArgs},
    OperationSpec{"event.unlisten", kUnlistenArgs},
    OperationSpec{"open", kOpenArgs},
    OperationSpec{"read_file_as_base64", kReadFileArgs},
};

// The main window may query and move itself but not reconfigure itself: the window record is
// fixed at build time, so the setters stay ungranted.
constexpr std::array<std::string_view, 2> kUngrantedForMain = {"window.set_title",
                                                               "window.set_size"};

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

std::span<const OperationSpec> known_operations() {
  return kOperations;
}

const OperationSpec* find_operation(std::string_view name) {
  auto it = std::find_if(kOperations.begin(), kOperations.end(),
                         [&](const OperationSpec& op) { return op.name == name; });
  return it == kOperations.end() ? nullptr : &*it;
}

bool is_granted(std::string_view window_label, std::string_view operation) {
  if (window_label != "main" || find_operation(operation) == nullptr) return false;
  return std::find(kUngrantedForMain.begin(), kUngrantedForMain.end(), operation) ==
         kUngrantedForMain.end();
}

Result<void> check_call(std::string_view window_label, std::string_view operation,
                        const nlohmann::json& args) {
  const std::string name(operation);
  const OperationSpec* known = find_operation(operation);
  if (known == nullptr) return Error{"unknown operation `" + name + "`"};
  if (!is_granted(window_label, operation))
    return Error{"operation `" + name + "` is not allowed for window `" +
                 std::string(window_label) + "`"};
  if (!args.is_object()) return Error{"arguments of command `" + name + "` must be an object"};
  for (const ArgSpec& arg : known->args) {
    auto it = args.find(arg.name);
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
