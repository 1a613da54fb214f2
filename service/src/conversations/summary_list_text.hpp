#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "conversations/conversation_store.hpp"

namespace tessaro::service::conversations {

// The envelope of a list of conversations, `{member: [summary_json…], "Message": "", "Status":
// 200}`, written straight as text: byte for byte what the envelope's writer makes of those
// values, without building them first (a history runs to tens of thousands of entries).
// `member` is neither "Message" nor "Status".
std::string summary_list_envelope(const std::vector<ConversationSummary>& summaries,
                                  std::string_view member);

}  // namespace tessaro::service::conversations
