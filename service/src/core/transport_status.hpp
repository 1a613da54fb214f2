#pragma once

#include <string_view>

namespace tessaro::service {

// The HTTP status that carries a reply with envelope Status `status` on `path`. Every path the
// interface calls through its request wrapper answers HTTP 200 and puts the outcome in Status;
// the paths called outside it (the two sign-in paths and the editor's suggestion text) are
// judged by the HTTP status, so their refusals carry it there as well (a Status outside the HTTP
// error range as 500).
int transport_status(std::string_view path, int status);

}  // namespace tessaro::service
