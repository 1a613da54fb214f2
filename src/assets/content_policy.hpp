#pragma once

#include <string>
#include <string_view>

namespace tessaro::assets {

// The origin ("scheme://host[:port]") of an http or https address, lower-cased, or empty when
// the address names none that a policy could carry.
std::string origin_of(std::string_view url);

// The Content-Security-Policy of the interface's documents. Scripts and fonts come only from where
// the interface itself is served, frames only from the media embeds' providers; remote images
// never load by themselves (an image address can carry conversation text out); connections go to
// the own origin and, when the interface talks to a remote service, to `service_origin`.
std::string content_security_policy(std::string_view service_origin);

// The policy for this build, naming the service address the build was configured with.
const std::string& build_content_security_policy();

// Whether a response with this content type is a document that the policy must accompany.
bool is_document_type(std::string_view content_type);

}  // namespace tessaro::assets
