/*
 * Sorts IPv4 and IPv6 addresses into NetworkKind classes by testing prefixes of their
 * network-order bytes, and applies the same tests to socket addresses and address text. IPv6 forms
 * that carry an IPv4 address are unwrapped and handed to the IPv4 rules, so a loopback or private
 * IPv4 target cannot pass as public through its IPv6 spelling. The socket and text entry points
 * only extract the bytes; classify_ipv4 and classify_ipv6 hold every rule.
 */
#include "ai/network_address.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace tessaro::service::ai {

NetworkKind classify_ipv4(const std::array<uint8_t, 4>& a) {
  if (a[0] == 0) return NetworkKind::unspecified;
  if (a[0] == 127) return NetworkKind::loopback;
  if (a[0] == 169 && a[1] == 254) return NetworkKind::link_local;
  if (a[0] == 10) return NetworkKind::private_network;
  // The mask keeps the top four bits of the second octet, so 172.16 through 172.31 match: 172.31.x
  // gives 31 & 0xF0 = 16, while 172.32.x gives 32.
  if (a[0] == 172 && (a[1] & 0xF0) == 16) return NetworkKind::private_network;
  if (a[0] == 192 && a[1] == 168) return NetworkKind::private_network;
  // Shared address space: carrier NAT and overlay networks (VPN meshes) inside a site.
  if (a[0] == 100 && (a[1] & 0xC0) == 64) return NetworkKind::private_network;
  // Only addresses outside every range above reach this test; 224 and up covers both multicast and
  // the 240/4 block.
  if (a[0] >= 224) return NetworkKind::multicast_or_reserved;
  return NetworkKind::public_internet;
}

NetworkKind classify_ipv6(const std::array<uint8_t, 16>& a) {
  const auto zeros = [&a](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      if (a[i] != 0) return false;
    }
    return true;
  };
  const std::array<uint8_t, 4> tail{a[12], a[13], a[14], a[15]};
  if (zeros(0, 15)) return a[15] == 1 ? NetworkKind::loopback : NetworkKind::unspecified;
  if (zeros(0, 10) && a[10] == 0xFF && a[11] == 0xFF) return classify_ipv4(tail);  // ::ffff:a.b.c.d
  if (zeros(0, 12)) return classify_ipv4(tail);  // ::a.b.c.d, the old compatible form
  // 64:ff9b::/96, the NAT64 prefix: the gateway connects to the IPv4 address it carries.
  if (a[0] == 0x00 && a[1] == 0x64 && a[2] == 0xFF && a[3] == 0x9B && zeros(4, 12)) {
    return classify_ipv4(tail);
  }
  if (a[0] == 0xFF) return NetworkKind::multicast_or_reserved;
  // 0xC0 keeps the top two bits of the second byte, so fe80 to febf are link-local and fec0 to
  // feff fall to the site-local test below.
  if (a[0] == 0xFE && (a[1] & 0xC0) == 0x80) return NetworkKind::link_local;
  if (a[0] == 0xFE && (a[1] & 0xC0) == 0xC0) return NetworkKind::private_network;  // site-local
  if ((a[0] & 0xFE) == 0xFC) return NetworkKind::private_network;                  // unique local
  return NetworkKind::public_internet;
}

std::optional<NetworkKind> classify_socket_address(const sockaddr* address, socklen_t length) {
  if (address == nullptr) return std::nullopt;
  if (address->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
    std::array<uint8_t, 4> octets;
    // sin_addr already holds network byte order, which is the order classify_ipv4 expects.
    std::memcpy(octets.data(), &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, 4);
    return classify_ipv4(octets);
  }
  if (address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
    std::array<uint8_t, 16> octets;
    std::memcpy(octets.data(), &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, 16);
    return classify_ipv6(octets);
  }
  return std::nullopt;
}

std::optional<NetworkKind> classify_address_text(std::string_view text) {
  const std::string copy(text);
  std::array<uint8_t, 4> v4;
  // inet_pton returns 1 only for a complete address of that family, so hostnames and text with a
  // port give nullopt.
  if (inet_pton(AF_INET, copy.c_str(), v4.data()) == 1) return classify_ipv4(v4);
  std::array<uint8_t, 16> v6;
  if (inet_pton(AF_INET6, copy.c_str(), v6.data()) == 1) return classify_ipv6(v6);
  return std::nullopt;
}

std::string socket_address_text(const sockaddr* address, socklen_t length) {
  char text[INET6_ADDRSTRLEN] = {0};
  if (address != nullptr && address->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  } else if (address != nullptr && address->sa_family == AF_INET6 &&
             length >= sizeof(sockaddr_in6)) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
              sizeof text);
  }
  // The zero-filled buffer makes the result empty for a null pointer, another family or a short
  // length.
  return text;
}

const char* describe(NetworkKind kind) {
  switch (kind) {
    case NetworkKind::public_internet:
      return "公网地址";
    case NetworkKind::loopback:
    case NetworkKind::unspecified:
      return "本机地址";
    case NetworkKind::link_local:
      return "链路本地地址";
    case NetworkKind::private_network:
      return "内网地址";
    case NetworkKind::multicast_or_reserved:
      return "保留地址";
  }
  return "地址";
}

}  // namespace tessaro::service::ai
