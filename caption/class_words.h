// The lines a game that plays for a class says of the class, in Italian and English: in the
// caption bar (its first screen, the table, the fate of a game's result) and beneath the
// page's picture (each game of the run and what became of it). A "{name}" in a template stands
// for a value the client supplies: {class} the class's name, {game} a game's number in its run,
// {place} its place on the class board, {points} its winnings as the board writes them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace morbi::cues {

enum class ClassLine : std::uint8_t {
  PlayingFor,      // the caption bar's first screen
  ClassTable,      // the table's last line: the class's board
  ResetStays,      // the reset question's last line
  TableKept,       // the table's last line: the result is kept and sent again
  TableNotKept,    // the table's last line: not taken, and no file could keep it
  TableRefused,    // the table's last line: the server refuses it
  TableCounted,    // the table's last line: counted for the class, no place on its board
  Joining,         // beneath the picture, before the server has answered
  NoServer,        // beneath the picture: the server does not answer yet ({why})
  Joined,          // beneath the picture, once joined
  GameSending,     // each game beneath the picture: {game}, then what became of it
  GamePlaced,      // {game} {place}
  GameCounted,     // {game} {points}
  GameRefused,     // {game} {why}
  GameKept,        // {game} {why}
  GameNotCounted,  // {game} {why}: the server gave the game no session
  EarlierPlaced,   // a result an earlier game kept, placed now
  EarlierCounted,  // the same, counted for the class
  EarlierRefused,  // the same, refused: {why}
  EarlierKept,     // the same, still not taken: {why}
  Count
};

struct ClassLines {
  std::string italian;
  std::string english;
};

/// Lire as the server writes them ("-19501.5") in the language's own form, thousands grouped:
/// "-19.501,5" in Italian, "-19,501.5" in English; anything but such a number as it stands.
std::string grouped_lire(std::string_view points, bool italian);

/// The line in both languages, each "{name}" of `values` filled in ({points} in each
/// language's own form).
ClassLines class_line(ClassLine line, const std::map<std::string, std::string>& values = {});

}  // namespace morbi::cues
