/*
 * Finds the machine's own IPv4 addresses, brings a class address to one normal form, and draws a
 * text as a QR code for a terminal or as SVG. Both drawings take their modules from encode() and
 * add the same light margin, so one text gives the same code in either. The functions share no
 * state, and each reports failure through an empty result.
 */
#include "class/address_qr.h"
#include "class/http_transport.h"

#include <memory>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <qrencode.h>

namespace morbi::classroom {
namespace {

constexpr int kQuiet = 2;  // modules of light margin: enough for phone cameras on a dark terminal

struct FreeCode {
  void operator()(QRcode* code) const { QRcode_free(code); }
};

// Version 0 lets the library pick the smallest symbol that holds the text; the last argument keeps
// upper and lower case apart. The result is null when encoding fails, so callers test it before
// reading the width.
std::unique_ptr<QRcode, FreeCode> encode(const std::string& text) {
  return std::unique_ptr<QRcode, FreeCode>(QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
}

}  // namespace

std::vector<std::string> outside_ipv4_addresses() {
  std::vector<std::string> found;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return found;
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    // An interface may have no address at all, and only an AF_INET one may be read as a
    // sockaddr_in below.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    if (!(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) found.emplace_back(text);
  }
  ::freeifaddrs(list);
  return found;
}

std::vector<std::string> qr_terminal_lines(const std::string& text) {
  std::vector<std::string> lines;
  const auto code = encode(text);
  if (!code) return lines;
  const int width = code->width;
  const int size = width + 2 * kQuiet;
  // Takes coordinates that include the margin; whatever lies outside the code counts as light.
  // Only the lowest bit of a module's byte holds its colour.
  const auto dark = [&](int x, int y) {
    x -= kQuiet;
    y -= kQuiet;
    if (x < 0 || y < 0 || x >= width || y >= width) return false;
    return (code->data[y * width + x] & 1) != 0;
  };
  // Light cells are drawn, dark ones left blank, so the code reads on a dark terminal: a full
  // block where both modules are light, a half block where one is.
  for (int y = 0; y < size; y += 2) {
    std::string line;
    for (int x = 0; x < size; ++x) {
      const bool top_light = !dark(x, y);
      // A QR code's width is odd, so the last row has no partner: width 21 gives size 25 and 13
      // lines, the last with its lower half blank.
      const bool bottom_light = y + 1 < size ? !dark(x, y + 1) : false;
      if (top_light && bottom_light) line += "\u2588";
      else if (top_light) line += "\u2580";
      else if (bottom_light) line += "\u2584";
      else line += " ";
    }
    lines.push_back(line);
  }
  return lines;
}

std::string qr_svg(const std::string& text) {
  const auto code = encode(text);
  if (!code) return "";
  const int width = code->width;
  const int size = width + 2 * kQuiet;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(size) + " " +
                    std::to_string(size) + "\" shape-rendering=\"crispEdges\"><rect width=\"100%\" height=\"100%\" " +
                    "fill=\"#fff\"/><path fill=\"#000\" d=\"";
  // Each dark module becomes a unit square moved in by the margin: the one at 0,0 is "M2
  // 2h1v1h-1z".
  for (int y = 0; y < width; ++y)
    for (int x = 0; x < width; ++x)
      if (code->data[y * width + x] & 1)
        svg += "M" + std::to_string(x + kQuiet) + " " + std::to_string(y + kQuiet) + "h1v1h-1z";
  return svg + "\"/></svg>";
}

std::optional<std::string> class_address(std::string_view text) {
  if (text.size() > 300) return std::nullopt;
  std::string t;
  for (char c : text) t += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  std::string scheme;
  for (const char* s : {"http://", "https://"})
    if (t.starts_with(s)) scheme = s;
  if (scheme.empty()) return std::nullopt;
  std::string rest = t.substr(scheme.size());
  // Only one slash is dropped; a path still left fails the checks on the name or port.
  if (rest.ends_with("/")) rest.pop_back();
  if (rest.empty()) return std::nullopt;
  std::string name = rest, port;
  if (rest.front() == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string::npos || close < 3) return std::nullopt;
    if (!normal_address(rest.substr(1, close - 1))) return std::nullopt;  // an IPv6 address, whole
    name = rest.substr(0, close + 1);
    const std::string after = rest.substr(close + 1);
    if (!after.empty() && after.front() != ':') return std::nullopt;
    if (!after.empty()) port = after.substr(1);
    if (!after.empty() && port.empty()) return std::nullopt;
  } else {
    // Splitting at the first colon leaves any second one in the port, where the digit check
    // refuses it, so IPv6 without brackets is not accepted.
    const std::size_t colon = rest.find(':');
    if (colon != std::string::npos) {
      name = rest.substr(0, colon);
      port = rest.substr(colon + 1);
      if (port.empty()) return std::nullopt;
    }
    if (name.empty() || name.size() > 253 || name.front() == '.' || name.front() == '-') return std::nullopt;
    for (char c : name)
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '.' || c == '-')) return std::nullopt;
  }
  if (!port.empty()) {
    // At most five digits, so stoi cannot overflow or throw.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const int n = std::stoi(port);
    if (n < 1 || n > 65535) return std::nullopt;
    // Comparing numbers also drops leading zeros: "0443" vanishes under https and becomes "443"
    // under http.
    if ((scheme == "http://" && n == 80) || (scheme == "https://" && n == 443)) port.clear();
    else port = std::to_string(n);
  }
  return scheme + name + (port.empty() ? "" : ":" + port) + "/";
}

}  // namespace morbi::classroom
