/*
 * Writes a list of conversation summaries as one JSON object in text, with every member in name
 * order. append_summary emits one summary's seven members. summary_list_envelope compares the
 * caller's member name with "Message" and "Status" to place the list before, between or after
 * them.
 */
#include "conversations/summary_list_text.hpp"

#include "core/json_text.hpp"

namespace tessaro::service::conversations {
namespace {

// Members in the writer's order, which is by name.
void append_summary(std::string& out, const ConversationSummary& summary) {
  out.append(R"({"chat_id":)");
  out.append(std::to_string(summary.id));
  out.append(R"(,"chat_title":)");
  json_text::append_string(out, summary.title);
  out.append(R"(,"created_time":)");
  json_text::append_iso_time(out, summary.created_at);
  // is_favorite is written as 1 or 0, not as a JSON boolean.
  out.append(summary.favorite ? R"(,"is_favorite":1)" : R"(,"is_favorite":0)");
  out.append(R"(,"model_name":)");
  json_text::append_string(out, summary.model_name);
  out.append(R"(,"model_type":)");
  json_text::append_string(out, summary.model_type);
  out.append(R"(,"updated_time":)");
  json_text::append_iso_time(out, summary.active_at);
  out.push_back('}');
}

}  // namespace

std::string summary_list_envelope(const std::vector<ConversationSummary>& summaries,
                                  std::string_view member) {
  std::string out;
  // The reservation is an estimate of 220 bytes per summary plus the member name and the fixed
  // members; exceeding it only costs a reallocation.
  out.reserve(summaries.size() * 220 + member.size() + 48);
  bool first = true;
  // next puts a comma before every member except whichever of the three comes first.
  const auto next = [&] {
    if (!first) out.push_back(',');
    first = false;
  };
  const auto append_list = [&] {
    next();
    json_text::append_string(out, member);
    out.append(":[");
    for (size_t i = 0; i < summaries.size(); ++i) {
      if (i > 0) out.push_back(',');
      append_summary(out, summaries[i]);
    }
    out.push_back(']');
  };
  // The list's member takes its place among Message and Status by name.
  out.push_back('{');
  // For example, "Result" falls between the two, giving {"Message":"","Result":[…],"Status":200}.
  // "Data" comes first, and "chats" comes last because lowercase bytes sort after uppercase.
  if (member < "Message") append_list();
  next();
  out.append(R"("Message":"")");
  if (member > "Message" && member < "Status") append_list();
  next();
  out.append(R"("Status":200)");
  if (member > "Status") append_list();
  out.push_back('}');
  return out;
}

}  // namespace tessaro::service::conversations
