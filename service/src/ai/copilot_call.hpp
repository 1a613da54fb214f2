#pragma once

// The editor's suggestion text (`/api/ai/copilot`): `{prompt, system}` answered with `{text}`
// by the user's default chat model, short and without streaming. Nothing is stored.

#include "ai/chat_call.hpp"

namespace tessaro::service::ai {

struct CopilotServices {
  ModelDirectory& models;
  CompleteFunction complete;  // called with CompletionPurpose::suggestion
  Logger& log;
};

// Failures are envelopes with a Chinese message; those about the key, the model or the
// provider contain "API key", which is how the interface tells them apart.
Reply answer_copilot(const CopilotServices& services, const Call& call);

}  // namespace tessaro::service::ai
