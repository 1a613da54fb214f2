/*
 * Reads typed members out of a request body and keeps only the first rejection message. Every
 * reader goes through find, which returns nullptr once an error is held, so later reads give empty
 * or default values. A member set to null counts as absent. The required readers record a
 * missing-member message, and the type checks record their own.
 */
#include "core/fields.hpp"

namespace tessaro::service {
namespace {

// Builds the label followed by the member name in full-width brackets, e.g. 昵称（newNickname）.
std::string named(const char* label, const char* name) {
  return std::string(label) + "（" + name + "）";
}

}  // namespace

const nlohmann::json* Fields::find(const char* name, const char* label, bool required) {
  if (!ok()) return nullptr;
  auto found = m_body.find(name);
  if (found == m_body.end() || found->is_null()) {
    if (required) reject("缺少" + named(label, name));
    return nullptr;
  }
  return &*found;
}

void Fields::reject(std::string message) {
  // Only the first message is kept; later calls change nothing.
  if (ok()) m_error = std::move(message);
}

std::string Fields::text(const char* name, const char* label) {
  // On a type error the message is recorded and an empty string is returned.
  if (auto value = find(name, label, true)) return read_text(*value, name, label).value_or("");
  return {};
}

std::optional<std::string> Fields::optional_text(const char* name, const char* label) {
  if (auto value = find(name, label, false)) return read_text(*value, name, label);
  return std::nullopt;
}

std::optional<std::string> Fields::read_text(const nlohmann::json& value, const char* name,
                                             const char* label) {
  if (!value.is_string()) {
    reject(named(label, name) + "必须是文本");
    return std::nullopt;
  }
  const auto& text = value.get_ref<const std::string&>();
  // No text member means to carry a NUL: it would cut the text short in SQL and C strings.
  if (text.find('\0') != std::string::npos) {
    reject(named(label, name) + "不能包含空字符");
    return std::nullopt;
  }
  return text;
}

int64_t Fields::integer(const char* name, const char* label) {
  // This required lookup only records a missing member; optional_integer looks the member up again
  // to run the type checks.
  if (find(name, label, true) == nullptr) return 0;
  return optional_integer(name, label).value_or(0);
}

std::optional<int64_t> Fields::optional_integer(const char* name, const char* label) {
  if (auto value = find(name, label, false)) {
    // The parser keeps integers above INT64_MAX as unsigned: refuse them, never wrap them.
    if (value->is_number_unsigned()) {
      // parse_body stores non-negative integers as unsigned, so ordinary positive values also take
      // this branch.
      if (value->get<uint64_t>() <= INT64_MAX) return static_cast<int64_t>(value->get<uint64_t>());
      reject(named(label, name) + "超出范围");
      return std::nullopt;
    }
    if (value->is_number_integer()) return value->get<int64_t>();
    reject(named(label, name) + "必须是整数");
  }
  return std::nullopt;
}

std::optional<bool> Fields::optional_flag(const char* name, const char* label) {
  if (auto value = find(name, label, false)) {
    if (value->is_boolean()) return value->get<bool>();
    reject(named(label, name) + "必须是布尔值");
  }
  return std::nullopt;
}

nlohmann::json Fields::value(const char* name, const char* label) {
  if (auto value = find(name, label, true)) return *value;
  return nullptr;
}

}  // namespace tessaro::service
