#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/reply.hpp"

namespace tessaro::service {

// Reads members of a request body into native values at the edge. The first problem found is
// kept as a Chinese message naming the field; later reads then return empty values.
//
//   Fields in(call.body);
//   auto name = in.text("newNickname", "昵称");
//   if (!in.ok()) return in.error();
class Fields {
 public:
  explicit Fields(const nlohmann::json& body) : m_body(body) {}

  std::string text(const char* name, const char* label);  // required string
  std::optional<std::string> optional_text(const char* name, const char* label);
  int64_t integer(const char* name, const char* label);  // required integer
  std::optional<int64_t> optional_integer(const char* name, const char* label);
  std::optional<bool> optional_flag(const char* name, const char* label);
  // A required member of any JSON type (objects passed through, e.g. a captcha result).
  nlohmann::json value(const char* name, const char* label);

  // Lets a handler report a rule of its own in the same way (an empty name, a bad format).
  void reject(std::string message);

  bool ok() const { return m_error.empty(); }
  Reply error() const { return Reply::fail(400, m_error); }

 private:
  const nlohmann::json* find(const char* name, const char* label, bool required);
  std::optional<std::string> read_text(const nlohmann::json& value, const char* name,
                                       const char* label);

  const nlohmann::json& m_body;
  std::string m_error;
};

}  // namespace tessaro::service
