#pragma once

// Checks a provider's address and key with one small request, GET {base}/models, and says in one
// Chinese sentence what came of it. The failures the chat call also meets (key refused, time-out,
// no connection, a refused address) are told in the chat's own words.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "ai/http_get.hpp"
#include "ai/vendor.hpp"

namespace tessaro::service::ai {

struct ConnectionCheck {
  enum class Outcome {
    works,            // a model list came back
    unreachable,      // no connection (address, DNS, TLS)
    not_openai_api,   // something answered, but not an OpenAI-compatible model list
    key_refused,      // 401 or 403
    timed_out,        // nothing within the time-out
    address_refused,  // on a network this service may not reach
    bad_settings,     // the key, organization or project cannot be sent as a header
    vendor_error,     // any other error status
    busy,             // too many vendor calls at once
  } outcome = Outcome::vendor_error;
  std::vector<std::string> models;  // the model identifiers, with works
  std::string sentence;             // as the user reads it
};

// The outcome as it travels in replies ("works", "key_refused" …).
const char* outcome_name(ConnectionCheck::Outcome outcome);

// Judges a reply that arrived: its status and body (`host` names the vendor in sentences).
ConnectionCheck judge_models_reply(long status, const std::string& body, const std::string& host);

// The sentence for a reply that shows the address is not an OpenAI-compatible API (a web page,
// a body that is not JSON, no such path), or nullopt. Meant for every vendor call that keeps the
// raw reply, so the chat's first send can say the same as the connection test.
std::optional<std::string> not_openai_api_sentence(long status, const std::string& body,
                                                   const std::string& host);

// Judges a call that got no reply, in the sentences the chat call uses.
ConnectionCheck judge_failure(const VendorError& error);

struct CheckTimeouts {
  std::chrono::milliseconds connect{5000};
  std::chrono::milliseconds total{15000};
};

// The request itself. Blocks for at most the time-outs.
ConnectionCheck check_connection(const VendorEndpoint& endpoint, const CheckTimeouts& timeouts);

}  // namespace tessaro::service::ai
