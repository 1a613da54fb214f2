/*
 * Turns the last user message of a request into a UserTurn. read_user_turn finds that message and
 * hands each content part to read_part, wrapping a plain string as one text part, and stops at the
 * first problem. Text is unescaped and added both to the plain text and to the vendor parts. Image
 * and file addresses go through add_attachment, where a PDF becomes a text part via add_pdf.
 * Document parts only collect ids. user_turn_html later renders a turn from its text and
 * attachment notes.
 */
#include "ai/user_turn.hpp"

#include <algorithm>

#include "ai/data_url.hpp"
#include "ai/document_context.hpp"
#include "ai/html_text.hpp"
#include "ai/pdf_text.hpp"
#include "ai/reasoning_split.hpp"
#include "ai/utf8_text.hpp"

namespace tessaro::service::ai {
namespace {

using nlohmann::json;

// A content array with more parts than this is refused before any part is read.
constexpr size_t kMaxParts = 64;
// The cap is counted in characters (code points), not bytes.
constexpr size_t kMaxPdfChars = 100000;

json text_part(std::string text) {
  return json{{"type", "text"}, {"text", std::move(text)}};
}

// A PDF becomes a text part so that every model can read it. Returns an error message or "".
std::string add_pdf(UserTurn& turn, std::string_view base64) {
  const auto bytes = decode_base64(base64);
  if (!bytes) return "PDF 附件的数据不是有效的 base64";
  const auto read = extract_pdf_text(*bytes);
  if (const auto* failure = std::get_if<PdfFailure>(&read)) return describe(*failure);
  const PdfText* pdf = &std::get<PdfText>(read);
  std::string text = "【PDF 附件，共 " + std::to_string(pdf->pages) + " 页】\n";
  // Even a PDF without extractable text yields a part carrying its page count and a note, so the
  // attachment still reaches the model.
  if (pdf->text.empty()) {
    text += "（此 PDF 没有可提取的文字，可能是扫描件）";
  } else if (pdf->cut || utf8_length(pdf->text) > kMaxPdfChars) {
    // Beyond this no model's context holds it; the start is the most useful part.
    text += utf8_prefix(pdf->text, kMaxPdfChars) + "\n……（PDF 文字过长，只附上前 " +
            std::to_string(kMaxPdfChars) + " 字）";
  } else {
    text += pdf->text;
  }
  turn.parts.push_back(text_part(std::move(text)));
  turn.attachments.push_back({AttachmentNote::Kind::pdf, {}, pdf->pages});
  return {};
}

// One attachment given by URL (an image_url part or a file part's data, named by `member`).
std::string add_attachment(UserTurn& turn, const std::string& url, const char* member) {
  const auto data = parse_data_url(url);
  if (data && data->mime_type == "application/pdf") return add_pdf(turn, data->base64);
  // A data URL that is neither PDF nor image is refused; rfind at position 0 is a starts-with
  // test.
  if (data && data->mime_type.rfind("image/", 0) != 0) {
    return "不支持的附件类型：" + data->mime_type + "（可发送图片或 PDF）";
  }
  if (!data && url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
    return std::string("附件地址无效（") + member + "）";
  }
  turn.parts.push_back(json{{"type", "image_url"}, {"image_url", {{"url", url}}}});
  turn.attachments.push_back({AttachmentNote::Kind::image, url, 0});
  return {};
}

// A text member of a message or part (a role, a type, an address): "" when absent or null. A
// member of another type, or with a NUL inside, is named in `problem`.
std::string text_member(const json& object, const char* name, std::string& problem) {
  const auto found = object.find(name);
  // Absent and null are treated alike, giving "" and no problem.
  if (found == object.end() || found->is_null()) return {};
  if (!found->is_string()) {
    if (problem.empty()) problem = std::string("消息中的 ") + name + " 必须是文本";
    return {};
  }
  const auto& text = found->get_ref<const std::string&>();
  if (text.find('\0') != std::string::npos) {
    if (problem.empty()) problem = std::string("消息中的 ") + name + " 不能包含空字符";
    return {};
  }
  return text;
}

std::string read_part(UserTurn& turn, const json& part) {
  if (!part.is_object()) return "消息内容的每一部分都必须是对象";
  std::string problem;
  const std::string type = text_member(part, "type", problem);
  if (!problem.empty()) return problem;
  if (type == "text") {
    const auto text = part.find("text");
    if (text == part.end() || !text->is_string()) return "文本部分缺少 text";
    const std::string plain = unescape_html(text->get<std::string>());
    // Parts that are only white space after unescaping are skipped without error; kept text is
    // joined to earlier text with a newline.
    if (trim(plain).empty()) return {};
    if (!turn.text.empty()) turn.text += "\n";
    turn.text += plain;
    turn.parts.push_back(text_part(plain));
    return {};
  }
  if (type == "image_url") {
    const auto image = part.find("image_url");
    std::string url;
    if (image != part.end() && image->is_object()) url = text_member(*image, "url", problem);
    if (image != part.end() && image->is_string()) url = image->get<std::string>();
    if (!problem.empty()) return problem;
    if (url.empty()) return "图片部分缺少 image_url.url";
    return add_attachment(turn, url, "image_url.url");
  }
  if (type == "file") {
    const auto file = part.find("file");
    const std::string data =
        file != part.end() && file->is_object() ? text_member(*file, "file_data", problem) : "";
    if (!problem.empty()) return problem;
    if (data.empty()) return "文件部分缺少 file.file_data";
    return add_attachment(turn, data, "file.file_data");
  }
  if (type == "document") {
    const auto id = part.find("document_id");
    // Accepts only an integer above zero that fits in int64_t; negative values fail the > 0 test,
    // and unsigned values above INT64_MAX are rejected.
    const bool valid = id != part.end() && (id->is_number_unsigned() || id->is_number_integer()) &&
                       id->get<int64_t>() > 0 &&
                       (!id->is_number_unsigned() || id->get<uint64_t>() <= INT64_MAX);
    if (!valid) return "附带笔记的编号（document_id）必须是正整数";
    const int64_t document_id = id->get<int64_t>();
    auto& ids = turn.document_ids;
    // A repeated id is dropped before the limit check, so duplicates never count towards
    // kMaxAttachedDocuments.
    if (std::find(ids.begin(), ids.end(), document_id) != ids.end()) return {};
    if (ids.size() >= kMaxAttachedDocuments) {
      return "一条消息最多附带 " + std::to_string(kMaxAttachedDocuments) + " 篇笔记";
    }
    ids.push_back(document_id);
    return {};
  }
  return "不支持的消息内容类型：" + type;
}

}  // namespace

std::string unescape_html(std::string_view text) {
  // Each entity is matched only at the current position and its output is never rescanned, so
  // "&amp;lt;" becomes "&lt;", not "<".
  static const std::pair<std::string_view, char> entities[] = {{"&lt;", '<'},    {"&gt;", '>'},
                                                               {"&quot;", '"'},  {"&#39;", '\''},
                                                               {"&#x27;", '\''}, {"&amp;", '&'}};
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    bool replaced = false;
    if (text[at] == '&') {
      for (const auto& [entity, c] : entities) {
        if (text.compare(at, entity.size(), entity) == 0) {
          out += c;
          at += entity.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[at++];
  }
  return out;
}

std::variant<UserTurn, std::string> read_user_turn(const json& messages) {
  if (!messages.is_array() || messages.empty()) return std::string("缺少消息内容（messages）");
  const json* last_user = nullptr;
  std::string problem;
  // Every element is scanned, so the last user message wins; an element whose role is not text
  // sets the problem even when a later user message exists.
  for (const json& message : messages) {
    if (message.is_object() && text_member(message, "role", problem) == "user") {
      last_user = &message;
    }
  }
  if (!problem.empty()) return problem;
  if (last_user == nullptr) return std::string("messages 中没有用户消息");
  const auto content = last_user->find("content");
  if (content == last_user->end()) return std::string("用户消息缺少 content");

  UserTurn turn;
  if (content->is_string()) {
    const std::string error = read_part(turn, text_part(content->get<std::string>()));
    if (!error.empty()) return error;
  } else if (content->is_array()) {
    if (content->size() > kMaxParts) return std::string("消息内容的部分过多");
    for (const json& part : *content) {
      const std::string error = read_part(turn, part);
      if (!error.empty()) return error;
    }
  } else {
    return std::string("用户消息的 content 必须是文本或数组");
  }
  // Blank text with no attachments or notes is refused, while a turn holding only document ids is
  // accepted.
  if (turn.parts.empty() && turn.document_ids.empty()) {
    return std::string("消息内容不能为空");
  }
  return turn;
}

std::string user_turn_html(const UserTurn& turn) {
  std::string html;
  // Escaping happens before <br> is inserted, so those breaks are the only tags from the text; \r
  // is dropped, so \r\n gives one break.
  const std::string escaped = escape_html(trim(turn.text));
  for (char c : escaped) {
    if (c == '\n') {
      html += "<br>";
    } else if (c != '\r') {
      html += c;
    }
  }
  for (const AttachmentNote& note : turn.attachments) {
    if (note.kind == AttachmentNote::Kind::image) {
      html += "<div class=\"message-attachment\"><img class=\"message-image\" src=\"" +
              escape_html(note.data_url) +
              "\" alt=\"图片\" style=\"max-width:240px;max-height:240px;border-radius:6px\"></div>";
    } else {
      html += "<div class=\"message-attachment\"><span class=\"file-chip\">📄 PDF 文件（" +
              std::to_string(note.pages) + " 页）</span></div>";
    }
  }
  return html;
}

}  // namespace tessaro::service::ai
