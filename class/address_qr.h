// What the teacher shows the class: the addresses the server answers on, and a QR code of one.
#pragma once

#include <string>
#include <vector>

namespace morbi::classroom {

/// Every IPv4 address of this machine's interfaces that are up, loopback left out, in the
/// order the system lists them.
std::vector<std::string> outside_ipv4_addresses();

/// A QR code of `text` as lines of the terminal's half blocks (two modules a character cell),
/// dark modules as blanks on light cells, with the quiet zone round it; empty when `text`
/// cannot be encoded.
std::vector<std::string> qr_terminal_lines(const std::string& text);

/// The same code as an SVG picture, black on white, for the standings page.
std::string qr_svg(const std::string& text);

}  // namespace morbi::classroom
