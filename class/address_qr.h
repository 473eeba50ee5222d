// What the teacher shows the class: the addresses the server answers on, and a QR code of one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morbi::classroom {

/// Every IPv4 address of this machine's interfaces that are up, loopback left out, in the
/// order the system lists them.
std::vector<std::string> outside_ipv4_addresses();

/// The class's address as the students reach it through a load balancer (--address):
/// "http://NAME[:PORT]/" or "https://…", NAME a host name or an IP address (IPv6 in brackets),
/// written in lower case with the scheme's own port left out and one "/" after it; none for
/// anything else (a user part, a path, a query, a character no host name has).
std::optional<std::string> class_address(std::string_view text);

/// A QR code of `text` as lines of the terminal's half blocks (two modules a character cell),
/// dark modules as blanks on light cells, with the quiet zone round it; empty when `text`
/// cannot be encoded.
std::vector<std::string> qr_terminal_lines(const std::string& text);

/// The same code as an SVG picture, black on white, for the standings page.
std::string qr_svg(const std::string& text);

}  // namespace morbi::classroom
