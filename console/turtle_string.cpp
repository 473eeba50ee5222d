/*
 * One pass over the string turns each movement letter into a TurtleMove. B, N and C add no move
 * themselves: they edit `next`, which the following movement copies and completes with its
 * displacement. The lambdas share the read position `i`, and fail() names the start of the command
 * last begun. Because an error throws before the vector is returned, the caller gets the whole
 * list or nothing.
 */
#include "console/turtle_string.h"

#include <cctype>
#include <string>

#include "console/console.h"

namespace morbi {

std::vector<TurtleMove> parse_turtle(std::string_view commands) {
  std::vector<TurtleMove> moves;
  std::size_t i = 0;
  std::size_t command_at = 0;
  const auto fail = [&](const std::string& what) {
    throw ConsoleError("turtle string \"" + std::string(commands) + "\": " + what + " at position " +
                       std::to_string(command_at + 1));
  };
  const auto skip_blanks = [&] {
    while (i < commands.size() && commands[i] == ' ') ++i;
  };
  // An unsigned whole number, or nothing (-1).
  const auto number = [&]() -> long {
    skip_blanks();
    if (i >= commands.size() || !std::isdigit(static_cast<unsigned char>(commands[i]))) return -1;
    long value = 0;
    while (i < commands.size() && std::isdigit(static_cast<unsigned char>(commands[i]))) {
      value = value * 10 + (commands[i++] - '0');
      // Tested after each digit, so the value never passes 327679 and cannot overflow, however
      // many digits follow.
      if (value > 32767) fail("number too large");
    }
    return value;
  };
  const auto signed_number = [&](bool& has_sign) -> long {
    skip_blanks();
    has_sign = false;
    bool negative = false;
    if (i < commands.size() && (commands[i] == '+' || commands[i] == '-')) {
      has_sign = true;
      negative = commands[i++] == '-';
    }
    const long value = number();
    // number() takes no sign, so -1 can only mean that no digits were found: "M+-5,0" fails here.
    if (value < 0) fail("missing number after 'M'");
    return negative ? -value : value;
  };

  TurtleMove next;  // what the commands so far say of the next move
  bool pending_prefix = false;
  while (true) {
    while (i < commands.size() && (commands[i] == ' ' || commands[i] == ';')) ++i;
    if (i >= commands.size()) break;
    command_at = i;
    const char command = static_cast<char>(std::toupper(static_cast<unsigned char>(commands[i++])));
    int dx = 0;
    int dy = 0;
    bool absolute = false;
    switch (command) {
      // `continue` skips the reset at the end of the loop, so prefixes and colour add up: "BC1R5"
      // is one undrawn move in colour 1.
      case 'B': next.draws = false, pending_prefix = true; continue;
      case 'N': next.comes_back = true, pending_prefix = true; continue;
      case 'C': {
        const long value = number();
        if (value < 0) fail("missing colour after 'C'");
        if (value > 3) fail("colour " + std::to_string(value) + " is not one of 0-3");
        next.colour = static_cast<int>(value);
        continue;
      }
      case 'U': dy = -1; break;
      case 'D': dy = 1; break;
      case 'L': dx = -1; break;
      case 'R': dx = 1; break;
      case 'E': dx = 1, dy = -1; break;
      case 'F': dx = 1, dy = 1; break;
      case 'G': dx = -1, dy = 1; break;
      case 'H': dx = -1, dy = -1; break;
      case 'M': {
        bool x_signed = false;
        bool y_signed = false;
        const long mx = signed_number(x_signed);
        skip_blanks();
        if (i >= commands.size() || commands[i] != ',') fail("missing ',' in 'M'");
        ++i;
        // A sign on y alone leaves the move absolute: "M 10,-5" goes to y = -5.
        const long my = signed_number(y_signed);
        // A sign on the x coordinate makes the move relative, as on the adapter's own turtle.
        absolute = !x_signed;
        dx = static_cast<int>(mx);
        dy = static_cast<int>(my);
        break;
      }
      default: fail(std::string("unknown command '") + commands[command_at] + "'");
    }
    if (command != 'M') {
      // "G3" gives dx -3 and dy 3, a bare "G" one step. A written 0 is kept, so "U0" still adds a
      // move.
      const long count = number();
      const int steps = count < 0 ? 1 : static_cast<int>(count);
      dx *= steps;
      dy *= steps;
    }
    TurtleMove move = next;
    move.dx = dx;
    move.dy = dy;
    move.absolute = absolute;
    moves.push_back(move);
    // B and N hold for one move; the colour stays until the next C.
    next.draws = true;
    next.comes_back = false;
    pending_prefix = false;
  }
  // A trailing C is accepted, but a trailing B or N is refused: "U B" fails at position 3.
  if (pending_prefix) fail("a 'B' or 'N' with no move after it");
  return moves;
}

}  // namespace morbi
