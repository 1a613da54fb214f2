#include "ai/ai_routes.hpp"

#include <memory>

#include "ai/ai_store.hpp"
#include "ai/assistant_call.hpp"
#include "ai/chat_call.hpp"
#include "ai/chat_stream_call.hpp"
#include "ai/copilot_call.hpp"
#include "ai/model_directory.hpp"
#include "ai/search_call.hpp"
#include "conversations/conversation_store.hpp"
#include "documents/document_store.hpp"

namespace tessaro::service::ai {

void register_ai_routes(Router& router, const ServiceContext& context) {
  std::shared_ptr<conversations::ConversationStore> conversations = context.stores.conversations;
  std::shared_ptr<ModelDirectory> models = make_store_model_directory(context.stores.models);
  std::shared_ptr<AiStore> store = context.stores.ai;
  Logger& log = context.log;
  // Every vendor call of a request goes through the service's gate, to the networks the operator
  // allows.
  const auto access = [gate = context.vendor_gate,
                       allowed = context.config.allow_private_vendors](const Call& call) {
    return VendorAccess{gate, call.user(), allowed};
  };

  std::shared_ptr<documents::DocumentStore> documents = context.stores.documents;
  router.post("/api/vip/ai/chats", [conversations, models, documents, access, &log,
                                    lanes = std::make_shared<AnswerLanes>()](const Call& call) {
    // The conversation view's call names its conversation and asks for one envelope or, with
    // `stream` true, a line stream. The document editor's assistant calls this path without a
    // conversation (and without `stream`), for a line stream.
    const auto stream = call.body.find("stream");
    if (!call.body.contains("chat_id")) {
      if (stream == call.body.end()) {
        return answer_assistant({*models, vendor_streaming(access(call)), log}, call);
      }
      return Reply::fail(400, "缺少对话编号（chat_id）");
    }
    const ChatServices services{*conversations,    *models, vendor_completion(access(call)),
                                random_code_ids(), log,     ContextBudget{},
                                *documents};
    if (stream != call.body.end() && stream->is_boolean() && stream->get<bool>()) {
      return answer_chat_stream({services, vendor_chat_streaming(access(call)), lanes}, call);
    }
    lanes->wait_turn(call);
    return answer_chat(services, call);
  });

  // The editor's suggestion text. Behind sign-in like every AI path: it spends the user's keys.
  // Refusals carry their status on the transport too (core/transport_status.cpp), as the editor
  // reads only that and `text`.
  router.post("/api/ai/copilot", [models, access, &log](const Call& call) {
    return answer_copilot({*models, vendor_completion(access(call)), log}, call);
  });

  router.post("/api/vip/ai/query", [store, models, access, &log,
                                    documents = context.stores.document_index](const Call& call) {
    const SearchServices services{*store, *models, vendor_embeddings(access(call)), log,
                                  documents.get()};
    return answer_query(services, call);
  });
}

}  // namespace tessaro::service::ai
