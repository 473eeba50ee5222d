// The introduction: an invitation, the free motion of the pendulum, the schematic diagram and
// the explanation of what the game asks.
#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "app/program.h"
#include "app/text_screen.h"
#include "caption/cues.h"
#include "console/cp437.h"
#include "scene/scene.h"

namespace morbi {
namespace {

// The screen's lines are written here in UTF-8 and checked at compile time to have their
// code page 437 bytes; they are turned into those bytes as they are printed.
struct TextLine {
  int row;
  std::string_view text;  // UTF-8, printed from column 1 with a line end
};

constexpr TextLine kInvitation[] = {
    {5, " Hai  mai visto  il moto  libero  di un"},  {6, " pendolo doppio a testa in giù ?"},
    {9, " Se non ti  è mai  capitata una  simile"},  {10, " opportunità, fallo  adesso, perchè  ti"},
    {11, " assicuro che è una cosa molto interes-"}, {12, " sante."},
    {15, " Eccolo:                               "}};
static_assert(std::all_of(std::begin(kInvitation), std::end(kInvitation),
                          [](const TextLine& line) { return fits_cp437(line.text); }));

// The explanation beside the diagram, one 30-character line a row from row 1.
constexpr std::string_view kExplanation[] = {
    "Il sistema che  hai appena vi-", "sto  muoversi  è  rappresenta-", "to  schematicamente  qui a de-",
    "stra.  Esso é costituito da un", "carrello (C) di massa 1 chilo,", "cui sono  collegate due aste 1",
    "e 2 lunghe  1 metro  e recanti", "al vertice due sfere (S1 e S2)", "di massa 1 chilo ciascuna.    ",
    "Scopo  di  questo  gioco  è di", "riuscire  a determinare  ad un", "certo istante  la posizione di",
    "S1 rispetto alla verticale per", "C, la posizione di S2 rispetto", "alla  verticale per S1,  ed il",
    "segno  della componente  oriz-", "zontale delle velocità di S1 e", "S2,  semplicemente  osservando",
    "il moto  del  carrello per  un", "intervallo di tempo e a parti-", "re da condizioni  iniziali in-",
    "cognite stabilite casualmente."};
static_assert(std::all_of(std::begin(kExplanation), std::end(kExplanation), fits_cp437));

// The names of the diagram's parts, printed in yellow over the same letters of the explanation.
struct Label {
  int row;
  int col;
  std::string_view text;
};
constexpr Label kExplanationLabels[] = {{5, 11, "C"}, {6, 30, "1"}, {7, 3, "2"}, {8, 23, "S1"}, {8, 28, "S2"}};
constexpr Label kDiagramLabels[] = {{7, 35, "C"}, {10, 35, "1"}, {13, 36, "S1"}, {16, 37, "2"}, {19, 35, "S2"}};

void show_invitation(Program& p) {
  Console& con = p.con;
  begin_text_screen(con, 40, 3, 0);
  for (const TextLine& line : kInvitation) {
    con.locate(line.row, 1);
    con.print(to_cp437(line.text), LineEnd::Yes);
  }
}

void show_explanation(Program& p) {
  Console& con = p.con;
  con.text_colour(3, 0, 0);
  con.locate(1, 1);
  for (int row = 1; row <= 22; ++row) {
    con.print(to_cp437(kExplanation[row - 1]), LineEnd::Yes);
    bool labelled = false;
    for (const Label& label : kExplanationLabels) {
      if (label.row != row) continue;
      con.text_colour(14, 0);
      con.locate(label.row, label.col);
      con.print(label.text);
      labelled = true;
    }
    if (labelled) {
      con.text_colour(3, 0);
      con.locate(row + 1, 1);
    }
  }
}

void print_at(Console& con, int row, int col, std::string_view text) {
  con.locate(row, col);
  con.print(text);
}

}  // namespace

void draw_system_diagram(Program& p) {
  Console& con = p.con;
  begin_text_screen(con, 40, 10, 0);
  // Drawn from the bottom up: sphere S2, rod 1 down to the left, sphere S1, rod 2 down to the
  // right, then the hinge and the cart on top.
  print_at(con, 19, 39, "o");
  for (int i = 1; i <= 5; ++i) print_at(con, 7 + i, 39 - i, "/");
  print_at(con, 13, 33, "o");
  for (int i = 1; i <= 5; ++i) print_at(con, 13 + i, 33 + i, "\\");
  print_at(con, 7, 39, "o");
  print_at(con, 6, 38, "\\ /");
  print_at(con, 5, 38, "ooo");

  con.text_colour(14, 0, 0);
  for (const Label& label : kDiagramLabels) print_at(con, label.row, label.col, label.text);
}

void run_introduction(Program& p) {
  show_invitation(p);
  p.con.locate(24, 1, false);
  cues::say(p.con, cues::KeyPause{.screen = cues::PauseScreen::Invitation});
  p.con.wait_key();
  cues::say(p.con, cues::Passing{.moment = cues::Moment::FreeSwing});
  simulate_pendulum(p.con, p.sim);
  cues::say(p.con, cues::KeyPause{.screen = cues::PauseScreen::FreeSwingOver});
  p.con.wait_key();
  draw_system_diagram(p);
  show_explanation(p);
  cues::say(p.con, cues::KeyPause{.screen = cues::PauseScreen::Explanation});
  p.con.wait_key();
}

}  // namespace morbi
