// The editor assistant's latency through the standalone front-end: the time from the vendor's
// first token to the first `0:` line at the client, beside the same time read straight from the
// vendor; and the suggestion round trip (/api/ai/copilot) beside a direct call to the vendor.
// Each subtracts what the fake vendor itself takes, since both sides of a pair include it.
// Figures, not a test.
//
//   assistant-stream [--calls N] [--rounds R]

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ai_fake_vendor.hpp"
#include "bench_service.hpp"
#include "http/http_server.hpp"

namespace {

using namespace tessaro::service;
namespace bench = tessaro::bench;
using bench::median;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Gives the span in fractional milliseconds; if `to` comes before `from`, the result is negative
// rather than an error.
double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// One streamed POST; the time at which the first complete line (or event) arrived, measured
// from the vendor's writing of its first event.
double first_line_after_vendor(testing::FakeVendor& vendor, int port, const std::string& path,
                               const json& body, const std::string& token) {
  // Each call builds its own client, so every figure also includes opening a fresh loopback
  // connection.
  httplib::Client client("127.0.0.1", port);
  httplib::Request request;
  request.method = "POST";
  request.path = path;
  request.body = body.dump();
  request.headers = {{"Content-Type", "application/json"},
                     {"Accept-Encoding", "gzip, deflate, br"}};  // as a browser asks
  // An empty token sends no Authorization header, which is how the direct calls to the fake vendor
  // are made.
  if (!token.empty()) request.headers.emplace("Authorization", "Bearer " + token);
  std::string received;
  std::optional<Clock::time_point> first;
  // Collects every chunk and stamps the first moment the gathered text holds a newline, so a line
  // split over chunks is timed when its end arrives; returning true keeps reading, so send returns
  // only after the whole stream.
  request.content_receiver = [&](const char* data, size_t length, uint64_t, uint64_t) {
    received.append(data, length);
    if (!first && received.find('\n') != std::string::npos) first = Clock::now();
    return true;
  };
  const auto result = client.send(request);
  // A transport failure, a non-200 status or a stream without any newline ends the program with
  // status 1 and prints what did arrive, so no figure is printed for a broken call.
  if (!result || result->status != 200 || !first) {
    std::fprintf(stderr, "streamed call to %s failed: %s\n", path.c_str(), received.c_str());
    std::exit(1);
  }
  // The start is the vendor's own stamp of its first event on the same steady clock, so direct and
  // service calls share one reference point.
  return ms_between(vendor.first_event_at(), *first);
}

// Times the whole POST, connection included, and accepts only a 200 body that holds the fake
// vendor's answer text, so a reply that never came from the vendor fails the run.
double round_trip(int port, const std::string& path, const json& body, const std::string& token) {
  httplib::Client client("127.0.0.1", port);
  httplib::Headers headers;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  const auto started = Clock::now();
  const auto result = client.Post(path.c_str(), headers, body.dump(), "application/json");
  const auto ended = Clock::now();
  if (!result || result->status != 200 || result->body.find("下一句") == std::string::npos) {
    std::fprintf(stderr, "call to %s failed\n", path.c_str());
    std::exit(1);
  }
  return ms_between(started, ended);
}

}  // namespace

int main(int argc, char** argv) {
  int calls = 100;
  int rounds = 3;
  // Arguments are read in pairs: a last flag without a value is ignored, and values below 1 (or
  // non-numbers, which atoi reads as 0) become 1.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--calls")) calls = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
  }

  testing::FakeVendor vendor;
  // The streamed reply is a first text event, ten more text events, a finish event and the done
  // marker; the non-streamed answer carries the text round_trip looks for.
  std::vector<std::string> events = {testing::sse_text("第一句话，")};
  for (int i = 0; i < 10; ++i) events.push_back(testing::sse_text("后面的内容。"));
  events.push_back(testing::sse_finish("stop", 100, 11));
  events.push_back(testing::kSseDone);
  vendor.stream({events});
  vendor.answer({200, "下一句。", "", "", {}});

  auto fixture = bench::open_bench_service("tessaro-bench-assistant");
  const std::string token = bench::sign_in(fixture, "13800138000");
  // Goes straight to the core's handler, not over HTTP, so the provider and model exist before the
  // server starts.
  const auto call = [&](const std::string& path, const json& body) {
    Request request{"POST", path, {{"authorization", "Bearer " + token}}, body.dump()};
    return fixture.core->handle(request);
  };
  // The provider's base URL points at the fake vendor; the model's label is what the assistant
  // body asks for and its value is what the direct bodies name, so both sides reach the same
  // vendor model.
  call("/api/vip/lumo_chat/create_provider", {{"provider", "bench"},
                                              {"provider_name", "Bench"},
                                              {"key", "sk-bench"},
                                              {"baseurl", vendor.base_url()},
                                              {"IsContentArray", 1}});
  call("/api/vip/lumo_chat/create_model", {{"model_label", "gpt-4o-mini"},
                                           {"model_value", "bench-model"},
                                           {"model_type", "openai"},
                                           {"model_provider", "bench"}});
  http::HttpServer server(*fixture.core, http::HttpOptions{});
  // Port 0 lets the system choose a free port, which is read back for the client calls.
  const int port = server.bind("127.0.0.1", 0).value_or(0);
  server.start();
  const int vendor_port = std::stoi(vendor.base_url().substr(vendor.base_url().rfind(':') + 1));

  const json assistant = {{"messages", {{{"role", "user"}, {"content", "续写"}}}},
                          {"apiKey", ""},
                          {"model", "gpt-4o-mini"},
                          {"tel", ""},
                          {"system", "你是笔记助手。"}};
  // Reuses the assistant's messages so the vendor receives the same conversation on both sides of
  // the pair.
  const json streamed_direct = {
      {"model", "bench-model"}, {"stream", true}, {"messages", assistant["messages"]}};
  const json suggestion = {{"prompt", "Continue the text"}, {"system", "Rules"}};
  const json direct = {{"model", "bench-model"},
                       {"stream", false},
                       {"max_tokens", 64},
                       {"messages", {{{"role", "user"}, {"content", "Continue the text"}}}}};

  // Rounds alternate the kinds so that drift of the machine touches all alike.
  std::vector<double> vendor_first, service_first, vendor_trip, service_trip;
  // Each call slot runs all four kinds in turn; each round keeps one median per kind, and the
  // printed figure is the median of those round medians.
  for (int r = 0; r < rounds; ++r) {
    std::vector<double> a, b, c, d;
    for (int i = 0; i < calls; ++i) {
      a.push_back(first_line_after_vendor(vendor, vendor_port, "/v1/chat/completions",
                                          streamed_direct, ""));
      b.push_back(first_line_after_vendor(vendor, port, "/api/vip/ai/chats", assistant, token));
      c.push_back(round_trip(vendor_port, "/v1/chat/completions", direct, ""));
      d.push_back(round_trip(port, "/api/ai/copilot", suggestion, token));
    }
    vendor_first.push_back(median(a));
    service_first.push_back(median(b));
    vendor_trip.push_back(median(c));
    service_trip.push_back(median(d));
  }
  // The server works on the fixture's core, so it is stopped before close resets that core and
  // deletes the folder.
  server.stop();
  fixture.close();

  // The shared median takes index size/2 of the sorted values, so an even count gives the upper
  // middle one: with four rounds, the third smallest.
  const double first_direct = median(vendor_first);
  const double first_service = median(service_first);
  const double trip_direct = median(vendor_trip);
  const double trip_service = median(service_trip);
  std::printf("%d calls per kind, %d rounds, medians (standalone front-end, loopback)\n", calls,
              rounds);
  std::printf("first token to first event, read from the vendor:  %8.3f ms\n", first_direct);
  // The added time is service minus direct; the fake vendor's own time is in both and cancels out.
  std::printf("first token to first 0: line, through the service: %8.3f ms (added %.3f ms)\n",
              first_service, first_service - first_direct);
  std::printf("suggestion round trip, vendor alone:               %8.3f ms\n", trip_direct);
  std::printf("suggestion round trip, through /api/ai/copilot:    %8.3f ms (added %.3f ms)\n",
              trip_service, trip_service - trip_direct);
  std::printf("ratio first line service / vendor: %.2f; suggestion service / vendor: %.2f\n",
              first_service / first_direct, trip_service / trip_direct);
  return 0;
}
