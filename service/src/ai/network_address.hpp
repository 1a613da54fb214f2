#pragma once

// Which kind of network an IP address belongs to. Vendor calls of the standalone service may only
// connect to the public internet unless its operator allows more, so a provider's base URL cannot
// be used to reach the service's own machine or the network behind it.

#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::service::ai {

enum class NetworkKind {
  public_internet,
  loopback,               // 127.0.0.0/8, ::1
  unspecified,            // 0.0.0.0/8, :: (reaches the own machine on Linux)
  link_local,             // 169.254.0.0/16, fe80::/10 (cloud metadata lives here)
  private_network,        // 10/8, 172.16/12, 192.168/16, 100.64/10, fc00::/7, fec0::/10
  multicast_or_reserved,  // 224.0.0.0/3 and the IPv6 multicast range
};

// `octets` in network order.
NetworkKind classify_ipv4(const std::array<uint8_t, 4>& octets);
// IPv4-mapped, IPv4-compatible and NAT64 addresses are judged by the IPv4 address they carry.
NetworkKind classify_ipv6(const std::array<uint8_t, 16>& octets);

// nullopt for a family other than IPv4 and IPv6 (or a short address).
std::optional<NetworkKind> classify_socket_address(const sockaddr* address, socklen_t length);
// The same for a textual address ("10.0.0.1", "::ffff:127.0.0.1"); nullopt when it is not one.
std::optional<NetworkKind> classify_address_text(std::string_view text);

// The socket address as text, for messages ("127.0.0.1", "::1").
std::string socket_address_text(const sockaddr* address, socklen_t length);

// The kind as the user reads it ("本机地址").
const char* describe(NetworkKind kind);

}  // namespace tessaro::service::ai
