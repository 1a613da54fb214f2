/*
 * Builds the context for notes attached to a chat message. read_attached_documents loads each id
 * for the asking user and renders it to Markdown. document_context_text then shares a character
 * budget among the notes and wraps each one between named delimiter lines. attached_document_part
 * gives the small record the stored message keeps in place of the text.
 */
#include "ai/document_context.hpp"

#include <algorithm>
#include <numeric>

#include "ai/document_markdown.hpp"
#include "ai/utf8_text.hpp"
#include "documents/document_store.hpp"

namespace tessaro::service::ai {

std::variant<std::vector<AttachedDocument>, std::string> read_attached_documents(
    documents::DocumentStore& store, int64_t user, const std::vector<int64_t>& ids) {
  std::vector<AttachedDocument> out;
  for (const int64_t id : ids) {
    const auto document = store.open(user, id);
    // The first missing id stops the whole request, and the message names that id.
    if (!document) {
      return "附带的笔记不存在或已删除（编号 " + std::to_string(id) + "），请移除后再发送";
    }
    AttachedDocument attached{id, document->entry.name, {}};
    if (document->content) {
      // Parsed without exceptions. Content that is not JSON leaves `markdown` empty, so the note
      // is shown as empty.
      const auto content = nlohmann::json::parse(*document->content, nullptr, false);
      if (!content.is_discarded()) attached.markdown = document_markdown(content);
      // The closing line break is layout, not the note's text: it is neither counted nor cut.
      while (!attached.markdown.empty() && attached.markdown.back() == '\n')
        attached.markdown.pop_back();
    }
    out.push_back(std::move(attached));
  }
  return out;
}

std::string document_context_text(const std::vector<AttachedDocument>& documents,
                                  size_t budget_chars) {
  // Shares: the shorter documents go whole first, and what they leave is split evenly among
  // the longer ones, so one long note cannot crowd out the others.
  std::vector<size_t> lengths;
  // Lengths are in characters as utf8_length counts them, not bytes, matching the unit of
  // `budget_chars`.
  for (const auto& document : documents) lengths.push_back(utf8_length(document.markdown));
  std::vector<size_t> order(documents.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return lengths[a] < lengths[b]; });
  std::vector<size_t> allowed(documents.size(), 0);
  size_t left = budget_chars;
  for (size_t i = 0; i < order.size(); ++i) {
    // Each document in order of length gets an even split of what remains, capped at its own
    // length. For example, with a budget of 100 and lengths 10, 50 and 80: 100/3=33 gives 10,
    // leaving 90; 90/2=45 gives 45; the last gets 45.
    const size_t share = left / (order.size() - i);
    allowed[order[i]] = std::min(lengths[order[i]], share);
    left -= allowed[order[i]];
  }

  std::string text = "用户为这条消息附上了以下笔记（Markdown 格式），回答时请参考：\n";
  for (size_t i = 0; i < documents.size(); ++i) {
    const auto& document = documents[i];
    const std::string name = document.name.empty() ? "无标题" : document.name;
    text += "\n===== 笔记「" + name + "」 =====\n";
    // An empty note gets a notice instead of nothing, so the model does not mistake it for a lost
    // attachment.
    if (lengths[i] == 0) {
      text += "（这篇笔记是空的）\n";
    } else if (allowed[i] < lengths[i]) {
      // utf8_prefix cuts on a character count, so a multi-byte character is never split. The
      // notice that follows gives both the full length and the length sent.
      text += utf8_prefix(document.markdown, allowed[i]);
      text += "\n……（笔记「" + name + "」共 " + std::to_string(lengths[i]) +
              " 字，超出了附带笔记的上下文预算，这里只附上前 " + std::to_string(allowed[i]) +
              " 字，其余部分没有发送）\n";
    } else {
      text += document.markdown;
      if (text.back() != '\n') text += "\n";
    }
    text += "===== 笔记「" + name + "」结束 =====\n";
  }
  return text;
}

nlohmann::json attached_document_part(const AttachedDocument& document) {
  return {{"type", "document"}, {"document_id", document.id}, {"name", document.name}};
}

}  // namespace tessaro::service::ai
