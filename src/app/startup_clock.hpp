#pragma once

namespace tessaro::app {

// Milliseconds since the kernel started this process (exec included), for start-up tracing.
double ms_since_process_start();

}  // namespace tessaro::app
