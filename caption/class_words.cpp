/*
 * Turns a line picked from a fixed table, plus a map of named values, into finished Italian and
 * English text. class_line takes the template pair, gives each language its own form of "points"
 * through grouped_lire, and has filled put the values in place of the braces. Nothing is kept
 * between calls, so they need no order. An amount that is not a plain number, or a name with no
 * value, comes out as it stands.
 */
#include "caption/class_words.h"

#include <array>

namespace morbi::cues {
namespace {

// The views point at string literals, so a row owns nothing. A new ClassLine needs its row at the
// same position: std::array accepts a list shorter than Count and leaves the last rows empty, so
// the compiler does not report a forgotten one.
struct Templates {
  std::string_view italian;
  std::string_view english;
};

// In the order of ClassLine. The caption bar's lines stay within its 80 columns with a class name
// of 30 characters.
constexpr std::array<Templates, static_cast<std::size_t>(ClassLine::Count)> kLines{{
    {"Giochi per la classe {class}: il risultato va alla sua classifica.",
     "Playing for the class {class}: the result goes to its board."},
    {"La classifica della classe {class}: posto, nome, punti.", "The board of the class {class}: place, name, points."},
    {"In classe la classifica della classe resta; poi il programma finisce.",
     "In class the class board stays; either way the program ends after this."},
    {"Il risultato non è ancora in classifica: è conservato e va al prossimo avvio.",
     "The result is not on the class board yet: it is kept and sent at the next start."},
    {"Il risultato non è nella classifica della classe e non si è potuto conservare.",
     "The result is not on the class board and could not be kept (see the terminal)."},
    {"Il server della classe rifiuta il risultato (il motivo è nel terminale).",
     "The class server refuses the result (the terminal says why)."},
    {"Il risultato conta per la classe, ma non entra nella sua classifica.",
     "The result counts for the class, but takes no place on its board."},
    {"Collegamento alla classe…", "Joining the class…"},
    {"Il server della classe non risponde ({why}); si riprova…",
     "The class server does not answer ({why}); trying again…"},
    {"Classe: {class}. I risultati vanno nella classifica della classe qui sotto.",
     "Class: {class}. Your result goes on the class board below."},
    {"Partita {game}: in invio…", "Game {game}: sending…"},
    {"Partita {game}: nella classifica della classe, al posto {place}",
     "Game {game}: on the class board, in place {place}"},
    {"Partita {game}: {points} lire, contate per la classe, fuori classifica",
     "Game {game}: {points} lire, counted for the class, not on the board"},
    {"Partita {game}: non accettata ({why})", "Game {game}: not taken ({why})"},
    {"Partita {game}: conservata qui e inviata di nuovo ({why})", "Game {game}: kept here and sent again ({why})"},
    {"Partita {game}: non conta per la classe ({why})", "Game {game}: not counted for the class ({why})"},
    {"Un risultato conservato da una partita precedente ora è nella classifica della classe.",
     "A result an earlier game kept is on the class board now."},
    {"Un risultato conservato da una partita precedente ora conta per la classe.",
     "A result an earlier game kept is counted for the class now."},
    {"La classifica della classe non accetta un risultato conservato: {why}.",
     "The class board did not take a result an earlier game kept: {why}."},
    {"Un risultato conservato non è ancora nella classifica della classe ({why}); si riprova.",
     "A result kept here is not on the class board yet ({why}); it is kept and sent again."},
}};

// Goes through the pattern once and never rescans text it has inserted, so a class name that
// itself contains "{why}" comes out unchanged.
std::string filled(std::string_view pattern, const std::map<std::string, std::string>& values) {
  std::string out;
  for (std::size_t at = 0; at < pattern.size();) {
    const std::size_t open = pattern.find('{', at);
    // With no "{" the npos carries over, so the one test below covers both a missing "{" and a
    // missing "}"; the rest is then copied as plain text.
    const std::size_t close = open == std::string_view::npos ? open : pattern.find('}', open);
    if (close == std::string_view::npos) {
      out += pattern.substr(at);
      break;
    }
    out += pattern.substr(at, open - at);
    const auto value = values.find(std::string(pattern.substr(open + 1, close - open - 1)));
    out += value != values.end() ? value->second : std::string(pattern.substr(open, close - open + 1));
    at = close + 1;
  }
  return out;
}

}  // namespace

std::string grouped_lire(std::string_view points, bool italian) {
  const bool negative = points.starts_with('-');
  const std::string_view number = negative ? points.substr(1) : points;
  const std::size_t dot = number.find('.');
  const std::string_view whole = number.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : number.substr(dot + 1);
  const auto digits = [](std::string_view d) { return d.find_first_not_of("0123456789") == std::string_view::npos; };
  // digits() accepts an empty string, so empty parts need their own tests: "-", ".5" and "5." come
  // back as they came. A second dot lands in the fraction and fails there, as in "1.2.3".
  if (whole.empty() || !digits(whole) || !digits(fraction) || (dot != std::string_view::npos && fraction.empty()))
    return std::string(points);
  std::string out = negative ? "-" : "";
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A separator goes before a digit when the digits left, this one included, are a multiple of
    // three; i > 0 keeps it from leading the number. In "19501" that is i = 2, with 5 - 2 = 3
    // left: "19.501" or "19,501".
    if (i > 0 && (whole.size() - i) % 3 == 0) out += italian ? '.' : ',';
    out += whole[i];
  }
  if (!fraction.empty()) out += (italian ? "," : ".") + std::string(fraction);
  return out;
}

ClassLines class_line(ClassLine line, const std::map<std::string, std::string>& values) {
  const Templates& t = kLines[static_cast<std::size_t>(line)];
  const auto points = values.find("points");
  if (points == values.end()) return {filled(t.italian, values), filled(t.english, values)};
  // Each language fills from its own copy, because {points} must read differently in the two and
  // the caller's map is const.
  std::map<std::string, std::string> italian = values, english = values;
  italian["points"] = grouped_lire(points->second, true);
  english["points"] = grouped_lire(points->second, false);
  return {filled(t.italian, italian), filled(t.english, english)};
}

}  // namespace morbi::cues
