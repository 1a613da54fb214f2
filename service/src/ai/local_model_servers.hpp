#pragma once

// The model servers people run on their own machine, at the addresses they listen on out of the
// box, and a quick look at which of them answer.

#include <chrono>
#include <string>
#include <vector>

#include "ai/connection_check.hpp"

namespace tessaro::service::ai {

struct LocalServer {
  std::string name;     // "Ollama"
  std::string baseurl;  // "http://127.0.0.1:11434/v1"
};

// Ollama, LM Studio, llama.cpp's server, LocalAI, vLLM. Only loopback addresses.
const std::vector<LocalServer>& local_model_servers();

struct LocalServerProbe {
  LocalServer server;
  bool answered = false;  // its /models gave a model list, or asked for a key
  size_t model_count = 0;
};

// Asks every server's /models at once (servers sharing an address are asked once), each within
// `timeouts`; a server that is not running refuses the connection at once.
std::vector<LocalServerProbe> probe_local_servers(const std::vector<LocalServer>& servers,
                                                  const CheckTimeouts& timeouts);

}  // namespace tessaro::service::ai
