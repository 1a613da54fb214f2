/*
 * Builds the title request and tidies the model's reply. clean_title drops reasoning through
 * split_reasoning, keeps the first line and strips a label. It then peels wrappers and end
 * punctuation until a pass changes nothing. shortened caps the result at kTitleMaxChars
 * characters. fallback_title applies the same one-line and shortening steps to the question, or
 * else to the answer's non-reasoning text.
 */
#include "ai/title_proposal.hpp"

#include "ai/reasoning_split.hpp"
#include "ai/utf8_text.hpp"

namespace tessaro::service::ai {
namespace {

// Quotes and brackets a model wraps a title in, and punctuation it ends one with.
constexpr std::string_view kWrappers[] = {"\"", "'",  "“",  "”",  "‘",  "’", "「", "」", "『",
                                          "』", "《", "》", "【", "】", "*", "#",  "`"};
constexpr std::string_view kEndings[] = {"。", ".",  "！", "!",  "？", "?", "，",
                                         ",",  "；", ";",  "：", ":",  "、"};

bool strip_front(std::string& text, std::string_view part) {
  if (text.compare(0, part.size(), part) != 0) return false;
  text.erase(0, part.size());
  return true;
}

bool strip_back(std::string& text, std::string_view part) {
  if (text.size() < part.size() ||
      text.compare(text.size() - part.size(), part.size(), part) != 0) {
    return false;
  }
  text.resize(text.size() - part.size());
  return true;
}

// One line, runs of white space as one space.
std::string single_line(std::string_view text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      // A pending space is marked only once there is output, so leading white space is dropped;
      // trailing white space never gets written, since the space is emitted only before a later
      // character.
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

std::string shortened(std::string_view text) {
  if (utf8_length(text) <= kTitleMaxChars) return std::string(text);
  // Keeps kTitleMaxChars - 1 characters so that the ellipsis brings the total to at most
  // kTitleMaxChars; for example, 25 characters become 19 plus "…".
  return trim(utf8_prefix(text, kTitleMaxChars - 1)) + "…";
}

}  // namespace

std::vector<ChatMessage> title_request(std::string_view question, std::string_view answer) {
  const std::string exchange =
      "用户：" + utf8_prefix(question, 600) + "\n\n助手：" + utf8_prefix(answer, 600);
  return {
      {"system",
       "你为对话起标题。用不超过 12 个字概括下面这段对话的主题，使用对话所用的语言。"
       "只输出标题本身，不要引号、标点或解释。"},
      {"user", exchange},
  };
}

std::string clean_title(std::string_view proposal) {
  std::string text = split_reasoning(proposal, "").answer;
  const size_t line_end = text.find('\n');
  if (line_end != std::string::npos) text.resize(line_end);
  text = trim(text);
  for (std::string_view label : {"标题：", "标题:", "Title:", "title:"}) {
    if (strip_front(text, label)) text = trim(text);
  }
  // Repeats because removing one layer can expose another: in "“X”。" the first pass removes "“"
  // and "。", and the second removes "”".
  for (bool changed = true; changed;) {
    changed = false;
    for (std::string_view wrapper : kWrappers) {
      changed |= strip_front(text, wrapper);
      changed |= strip_back(text, wrapper);
    }
    for (std::string_view ending : kEndings) changed |= strip_back(text, ending);
    if (changed) text = trim(text);
  }
  return shortened(single_line(text));
}

std::string fallback_title(std::string_view question, std::string_view answer) {
  std::string source = single_line(question);
  if (source.empty()) source = single_line(split_reasoning(answer, "").answer);
  if (source.empty()) return kUntitled;
  return shortened(source);
}

}  // namespace tessaro::service::ai
