// The lesson's seven pages of text on the graphics screen, with the exponent, the transposition
// marks, the hat and the matrix brackets drawn over the text by turtle strings.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "caption/cues.h"
#include "lesson/lesson.h"

namespace morbi {
namespace {

struct Heading {
  std::string_view text;
  int column = 1;  // on row 1
};

/// Lines printed from column 1 on consecutive rows, starting at first_row.
struct TextBlock {
  int first_row = 1;
  std::vector<std::string> lines;
};

/// A mark starts at its pixel and is drawn in colour 3 by its turtle string.
struct PageMark {
  int x = 0;
  int y = 0;
  std::string_view turtle;
};

struct LessonPage {
  Heading heading;
  std::vector<TextBlock> blocks;
  std::vector<PageMark> marks;  // drawn after all the text, in this order
};

// The figures the pages print, each written once: the pages' lines and their captions are both
// made from these.
constexpr std::string_view kDeterminant = "14173478";
constexpr std::array<std::string_view, 6> kEigenvalues = {"-4.8", "-4.9", "-5", "-5.1", "-5.2", "-5.3"};
constexpr std::array<std::string_view, 6> kGains = {"-30.3",       "-323.65",    "-40.42576531",
                                                    "503.2951326", "69.3911645", "-121.6949591"};

/// The figures from first to last, separated by ", ".
template <std::size_t N>
std::string listed(const std::array<std::string_view, N>& figures, std::size_t first = 0, std::size_t last = N) {
  std::string out;
  for (std::size_t i = first; i < last; ++i) {
    if (i > first) out += ", ";
    out += figures[i];
  }
  return out;
}

/// The text padded with blanks to a line of 38 characters, as the page's lines are.
std::string page_line(std::string text) {
  constexpr std::size_t kLine = 38;
  if (text.size() < kLine) text.append(kLine - text.size(), ' ');
  return text;
}

// The texts leave a blank cell wherever a mark goes.
const std::vector<LessonPage>& lesson_pages() {
  static const std::vector<LessonPage> pages = {
      // Page 1.
      {{"RIASSUNTO", 16},
       {
           TextBlock{7,
                     {
                         " La posizione x1 del carrello e'ovvia-",
                         " mente una delle componenti del vetto-",
                         " re di stato del pendolo doppio.      ",
                         " Per rispondere  correttamente ai que-",
                         " siti e' necessario  ricostruire l'in-",
                         " tero stato del sistema a partire dal-",
                         " la sola variabile osservata (x1).    ",
                         " Cio' e' possibile (almeno per piccole",
                         " oscillazioni)  perche' il sistema li-",
                         " nearizzato e' completamente  osserva-",
                         " bile.                                ",
                     }},
       },
       {}},
      // Page 2.
      {{"NOTAZIONE", 16},
       {
           TextBlock{5,
                     {
                         " Nel seguito verra' usata  la seguente",
                         " notazione:",
                     }},
           TextBlock{8,
                     {
                         " t  = tempo                  [sec]",
                         " x1 = posizione del carrello [m]",
                         " x2 = velocita' del carrello [m/sec]",
                         " x3 = inclinazione della",
                         "      prima asta             [rad]",
                         " x4 = velocita' angolare",
                         "      prima asta             [rad/sec]",
                         " x5 = inclinazione della",
                         "      seconda asta           [rad]",
                         " x6 = velocita' angolare",
                         "      seconda asta           [rad/sec]",
                         " g  = accelerazione   di",
                         "      gravita'               [m/sec ]",
                     }},
       },
       {
           {281, 150, "C3 D1 U1 R3 D1 G3 R3"},  // exponent 2 in the blank of "[m/sec ]" (row 20, column 36),
                                                // rising 2 pixels above the row
       }},
      // Page 3.
      {{"IL  SISTEMA", 15},
       {
           TextBlock{5,
                     {
                         " Usando le leggi della meccanica clas-",
                         " sica si  perviene ad  un sistema di 6",
                         " equazioni differenziali",
                         "",
                         "               dx/dt=f(x)             ",
                         "",
                         " dove x e'il vettore di stato x1,x2,x3",
                         " ...,x6  e  y=x1 e' la variabile di u-",
                         " scita.  La funzione generatrice f di-",
                         " pende  dalle masse e dalle  lunghezze",
                         " delle  aste, ed e' non  lineare  in x",
                         " (contiene seni e coseni).  Il sistema",
                         " puo' tuttavia essere linearizzato in-",
                         " torno all'equilibrio x=0.",
                     }},
       },
       {}},
      // Page 4.
      {{"LINEARIZZAZIONE", 13},
       {
           TextBlock{2,
                     {
                         " Tenendo conto che le aste sono lunghe",
                         " 1 metro e le masse sono di 1 chilo,il",
                         " sistema linearizzato",
                         "             dx/dt=Ax                 ",
                         "             y=c x                    ",
                         " e' dato da",
                         "                                      ",
                         "      0   1   0   0   0   0           ",
                         "                                      ",
                         "      0   0   2g  0   0   0           ",
                         "                                      ",
                         "      0   0   0   1   0   0           ",
                         " A =                                  ",
                         "      0   0   -4g 0   g   0           ",
                         "                                      ",
                         "      0   0   0   0   0   1           ",
                         "                                      ",
                         "      0   0   2g  0   -2g 0           ",
                         "                                      ",
                         " c =  1   0   0   0   0   0           ",
                     }},
       },
       {
           {41, 62, "C3 L3 D92 R3"},    // left bracket of A, x 38–41, y 62–154 (rows 9–19)
           {220, 62, "C3 R3 D92 L3"},   // right bracket of A, x 220–223, y 62–154
           {41, 158, "C3 L3 D12 R3"},   // left bracket of the c row, y 158–170 (row 21)
           {220, 158, "C3 R3 D12 L3"},  // right bracket of the c row
           {17, 160, "R2 L1 D3"},       // transposition mark after the c of row 21 (column 3)
           {128, 41, "R2 L1 D3"},       // transposition mark after the c of row 6 (column 17)
       }},
      // Page 5.
      {{" OSSERVABILITA' ", 13},
       {
           TextBlock{3,
                     {
                         " La matrice di osservabilita'  ",
                         "                                      ",
                         " O =   c  A c A (A c)...   ...   ...",
                         "                                      ",
                         " del sistema linearizzato risulta",
                         "                                      ",
                         "       1   0   0     0     0     0    ",
                         "                                      ",
                         "       0   1   0     0     0     0    ",
                         "                                      ",
                         "       0   0   19.6  0    -768   0    ",
                         " O =                                  ",
                         "       0   0   0    19.6   0    -768  ",
                         "                                      ",
                         "       0   0   0     0    192    0    ",
                         "                                      ",
                         "       0   0   0     0     0    192   ",
                         "                                      ",
                         " Poiche'det[O]=" + std::string(kDeterminant) + " #0  il sistema",
                         " e'completamente osservabile.",
                     }},
       },
       {
           {90, 29, "R2 L1 D3"},       // transposition mark after an A of row 5 (column 12)
           {122, 29, "R2 L1 D3"},      // transposition mark after an A of row 5 (column 16)
           {145, 29, "R2 L1 D3"},      // transposition mark after an A of row 5 (column 19)
           {41, 62, "C3 L3 D92 R3"},   // left bracket of O, x 38–41, y 62–154 (rows 9–19)
           {299, 62, "C3 R3 D92 L3"},  // right bracket of O, x 299–302
           {41, 27, "C3 L3 D19 R3"},   // left bracket of row 5, y 27–46
           {299, 27, "C3 R3 D19 L3"},  // right bracket of row 5
       }},
      // Page 6.
      {{"STIMATORE  ASINTOTICO", 10},
       {
           TextBlock{5,
                     {
                         " Poiche'il sistema linearizzato e'com-",
                         " pletamente  osservabile,  e'possibile",
                         " determinare uno  stimatore asintotico",
                         " dello stato.  Anzi e' possibile  sce-",
                         " gliere  i parametri  l1 ... l6  dello",
                         " stimatore  in  modo che  l'errore  di",
                         " stima                                ",
                         "              e = (x-x)               ",
                         " tenda a  zero con  rapidita' arbitra-",
                         " ria.  In altre  parole,  e' possibile",
                         " scegliere il  vettore l in modo  tale",
                         " che  gli  autovalori  della   matrice",
                         " [A+lc ] del sistema                  ",
                         "           de/dt = (A+lc )e           ",
                         " siano uguali a sei autovalori prefis-",
                         " sati ad arbitrio.                    ",
                     }},
       },
       {
           {194, 136, "R2 L1 D3"},  // transposition mark after the c of row 18 (column 25)
           {50, 129, "R2 L1 D3"},   // transposition mark after the c of row 17 (column 7)
           {153, 88, "R4 L2 U1"},   // hat over the first x of row 12 (column 20), bar x 153–157 at y 88, tick
                                    // at (155, 87)
       }},
      // Page 7.
      {{"SOLUZIONE", 16},
       {
           TextBlock{3,
                     {
                         " Per sintetizzare lo stimatore asinto-",      " tico e' quindi  necessario fissare  i",
                         " sei autovalori che  descrivono la di-",      " namica dell'errore. Se questi autova-",
                         " lori,  espressi in 1/sec, sono, ad e-",      " sempio, pari a                       ",
                         "                                      ",      page_line("   " + listed(kEigenvalues) + ","),
                         "                                      ",      " i coefficienti li  dello stimatore a-",
                         " sintotico risultano, a conti fatti   ",      "                                      ",
                         page_line("   " + listed(kGains, 0, 3) + ","), " " + listed(kGains, 3, 6),
                         " Per vedere  le prestazioni di  questo",      " stimatore mettiamo a confronto diret-",
                         " to il  pendolo reale  e quello  rico-",      " struito a partire  da condizioni ini-",
                         " ziali diverse scelte a caso.         ",
                     }},
       },
       {}},
  };
  return pages;
}

void show_page(Console& con, const LessonPage& page) {
  con.locate(1, page.heading.column);
  con.print(page.heading.text, LineEnd::Yes);
  for (const TextBlock& block : page.blocks) {
    con.locate(block.first_row, 1);
    for (const std::string& line : block.lines) con.print(line, LineEnd::Yes);
  }
  for (const PageMark& mark : page.marks) {
    // A line of length zero plots the start pixel and makes it the turtle's starting point;
    // the string is led by C3 so that a mark without a colour of its own is drawn in colour 3.
    con.line(mark.x, mark.y, mark.x, mark.y, 3);
    con.turtle("C3 " + std::string(mark.turtle));
  }
}

}  // namespace

std::vector<cues::PageFigure> lesson_page_figures(int page) {
  if (page == 5) return {{"determinant", std::string(kDeterminant)}};
  if (page == 7) return {{"eigenvalues", listed(kEigenvalues)}, {"gains", listed(kGains)}};
  return {};
}

void show_lesson_pages(Console& con) {
  con.screen_mode(ScreenMode::Graphics);
  con.graphics_colour(4, 0);
  con.clear();
  int number = 0;
  for (const LessonPage& page : lesson_pages()) {
    if (number++ > 0) con.clear();
    show_page(con, page);
    cues::say(con, cues::LessonPageShown{.page = number, .figures = lesson_page_figures(number)});
    con.wait_key();
  }
}

}  // namespace morbi
