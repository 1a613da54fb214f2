#pragma once

#include <string>
#include <vector>

namespace tessaro::platform {

// Files dragged over the web view by another program, as every backend reports them.
struct DropEvent {
  enum class Kind { Enter, Over, Drop, Leave };
  Kind kind = Kind::Leave;
  std::vector<std::string> paths;  // absolute; Enter and Drop only
  double x = 0;                    // physical pixels relative to the web view
  double y = 0;
};

}  // namespace tessaro::platform
