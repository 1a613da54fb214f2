/*
 * Holds the default loopback addresses of local model servers and checks them all at once. The
 * first loop starts one asynchronous connection check per distinct base URL, the second waits for
 * every check, and the third builds one probe per listed server from those shared results.
 */
#include "ai/local_model_servers.hpp"

#include <future>
#include <map>

namespace tessaro::service::ai {

const std::vector<LocalServer>& local_model_servers() {
  static const std::vector<LocalServer> servers = {
      {"Ollama", "http://127.0.0.1:11434/v1"},
      {"LM Studio", "http://127.0.0.1:1234/v1"},
      {"llama.cpp server", "http://127.0.0.1:8080/v1"},
      {"LocalAI", "http://127.0.0.1:8080/v1"},
      {"vLLM", "http://127.0.0.1:8000/v1"},
  };
  return servers;
}

std::vector<LocalServerProbe> probe_local_servers(const std::vector<LocalServer>& servers,
                                                  const CheckTimeouts& timeouts) {
  std::map<std::string, std::future<ConnectionCheck>> asked;
  for (const LocalServer& server : servers) {
    // Two entries share port 8080, so the later one reuses the earlier check.
    if (asked.count(server.baseurl) != 0) continue;
    VendorEndpoint endpoint;
    endpoint.base_url = server.baseurl;
    endpoint.private_network_allowed = true;  // the list holds loopback addresses only
    // The endpoint and timeouts are captured by value because each task outlives this loop
    // iteration.
    asked.emplace(server.baseurl, std::async(std::launch::async, [endpoint, timeouts] {
                    return check_connection(endpoint, timeouts);
                  }));
  }
  std::map<std::string, ConnectionCheck> answers;
  // Each get() blocks in turn, so the whole probe takes about as long as the slowest check.
  for (auto& [baseurl, pending] : asked) answers.emplace(baseurl, pending.get());

  std::vector<LocalServerProbe> probes;
  for (const LocalServer& server : servers) {
    // at() always finds the key, since the first loop entered every listed base URL.
    const ConnectionCheck& check = answers.at(server.baseurl);
    LocalServerProbe probe;
    probe.server = server;
    // A server that wants a key still answered: it is there.
    probe.answered = check.outcome == ConnectionCheck::Outcome::works ||
                     check.outcome == ConnectionCheck::Outcome::key_refused;
    probe.model_count = check.models.size();
    probes.push_back(std::move(probe));
  }
  return probes;
}

}  // namespace tessaro::service::ai
