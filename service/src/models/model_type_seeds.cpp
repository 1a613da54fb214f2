/*
 * Holds the built-in model types as fixed rows of name, value, description and SVG, and turns an
 * SVG into a base64 data URL. The migrations read seed_types to write their INSERT statements and
 * pass each drawing through svg_data_url. The rows here therefore become the shared vocabulary,
 * stored with owner_id NULL.
 */
#include "models/model_type_seeds.hpp"

#include <sodium.h>

namespace tessaro::service::models {

// Simple emblems on a coloured tile: a shape each, no vendor's mark.
const std::vector<SeedType>& seed_types() {
  // A function-local static is built once, on the first call, and every caller gets the same
  // vector; the returned reference stays valid for the life of the program. The values must stay
  // distinct, because the unique index on model_types rejects two shared rows with the same
  // type_value.
  static const std::vector<SeedType> types =
      {
          {"OpenAI", "openai", "OpenAI 的 GPT 系列模型",
           R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><rect width="32" height="32" rx="7" fill="#10a37f"/><path d="M16 6l8.7 5v10L16 26l-8.7-5V11z" fill="none" stroke="#fff" stroke-width="2.4" stroke-linejoin="round"/><circle cx="16" cy="16" r="3" fill="#fff"/></svg>)"},
          {"DeepSeek", "deepseek", "深度求索的 DeepSeek 模型",
           R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><rect width="32" height="32" rx="7" fill="#4d6bfe"/><ellipse cx="14" cy="17" rx="8" ry="5.5" fill="#fff"/><path d="M21 17l6-5v10z" fill="#fff"/><circle cx="10.5" cy="15.5" r="1.3" fill="#4d6bfe"/></svg>)"},
          {"Kimi", "kimi", "月之暗面的 Kimi 模型",
           R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><rect width="32" height="32" rx="7" fill="#16191e"/><path d="M10 8v16M10 16l9-8M13 13.5L21 24" fill="none" stroke="#fff" stroke-width="3" stroke-linecap="round"/><circle cx="24" cy="9" r="2" fill="#4aa3ff"/></svg>)"},
          {"豆包", "doubao", "字节跳动的豆包模型",
           R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><rect width="32" height="32" rx="7" fill="#2a6df4"/><path d="M9 19c0-6 4-10 9-10 4 0 6 3 5 6-1 2-3 2-3 4s2 3 1 5c-1 2-4 2-7 2-3 0-5-3-5-7z" fill="#fff"/><circle cx="15" cy="16" r="1.4" fill="#2a6df4"/><circle cx="19" cy="14" r="1.4" fill="#2a6df4"/></svg>)"},
          {"通义千问", "qwen", "阿里云的通义千问模型",
           R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><rect width="32" height="32" rx="7" fill="#615ced"/><path d="M16 6l9 15.5H7z" fill="none" stroke="#fff" stroke-width="2.6" stroke-linejoin="round"/><circle cx="16" cy="16.5" r="2.6" fill="#fff"/></svg>)"},
          {"Claude", "claude", "Anthropic 的 Claude 模型",
           R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><rect width="32" height="32" rx="7" fill="#d97757"/><g stroke="#fff" stroke-width="2.6" stroke-linecap="round"><path d="M16 7v18M7 16h18M9.6 9.6l12.8 12.8M22.4 9.6L9.6 22.4"/></g></svg>)"},
          {"Grok", "grok", "xAI 的 Grok 模型",
           R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><rect width="32" height="32" rx="7" fill="#0b0b0b"/><circle cx="15" cy="17" r="7" fill="none" stroke="#fff" stroke-width="2.4"/><path d="M9 25L25 7" stroke="#fff" stroke-width="2.4" stroke-linecap="round"/></svg>)"},
          {"向量嵌入", "embedding", "把文本变成向量的嵌入模型，用于语义搜索",
           R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><rect width="32" height="32" rx="7" fill="#64748b"/><g fill="#fff"><circle cx="10" cy="10" r="2.2"/><circle cx="16" cy="10" r="2.2"/><circle cx="22" cy="10" r="2.2"/><circle cx="10" cy="16" r="2.2"/><circle cx="16" cy="16" r="2.2"/><circle cx="22" cy="16" r="2.2"/><circle cx="10" cy="22" r="2.2"/><circle cx="16" cy="22" r="2.2"/><circle cx="22" cy="22" r="2.2"/></g></svg>)"},
      };
  return types;
}

std::string svg_data_url(const std::string& svg) {
  // This is the standard alphabet with padding, which is the base64 form data URLs use.
  constexpr int variant = sodium_base64_VARIANT_ORIGINAL;
  // sodium_base64_ENCODED_LEN counts the trailing NUL that sodium_bin2base64 writes, so the buffer
  // is one byte longer than the text. For example, a 3-byte input gives a length of 5: four
  // characters plus the terminator.
  std::string encoded(sodium_base64_ENCODED_LEN(svg.size(), variant), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(),
                    reinterpret_cast<const unsigned char*>(svg.data()), svg.size(), variant);
  // Drops that terminator so the NUL does not end up inside the URL string.
  encoded.resize(encoded.size() - 1);
  return "data:image/svg+xml;base64," + encoded;
}

}  // namespace tessaro::service::models
