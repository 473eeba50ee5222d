// Turtle strings ("C1 BR2 NE2 F1; M 20,10"), parsed into the moves they draw. The parser is pure,
// as the music strings' is: a bad string is refused whole before any of it is drawn.
//
// Commands: U D L R E F G H move by their count (1 when none) up, down, left, right and along the
// four diagonals; M x,y moves to a point, or by it when x has a sign; C n draws in colour 0-3;
// a B before a move moves without drawing, an N returns to where the move began. Blanks and ';'
// separate commands. Every string starts in colour 3.
#pragma once

#include <string_view>
#include <vector>

namespace morbi {

struct TurtleMove {
  int dx = 0;  // by how much, or to where when `absolute`
  int dy = 0;
  bool absolute = false;    // an M whose x has no sign
  bool draws = true;        // false after a B
  bool comes_back = false;  // after an N
  int colour = 3;
};

/// The moves of a turtle string. Throws ConsoleError naming the string and the 1-based position
/// of a bad command.
std::vector<TurtleMove> parse_turtle(std::string_view commands);

}  // namespace morbi
