// The lab's screens before the comparison: what is measured, what it tells, the eigenvalues,
// the gains, the start and the noise. Each returns the screen that follows; Esc goes back one.
#include <string>

#include "caption/keyed.h"
#include "caption/lab_cues.h"
#include "lab/eigenvalue_entry.h"
#include "lab/lab.h"
#include "lab/lab_keys.h"
#include "lab/lab_screen_text.h"
#include "lab/lab_session.h"

namespace morbi {
namespace lab {
namespace {

constexpr std::string_view kKeysLine = " Invio avanti   Esc indietro   F fine";

// A menu line: one of the keys, or nullopt for Esc on an empty line. A line that is none of them
// is named below the prompt and asked again.
template <typename Find>
std::optional<char> read_choice(Console& con, int row, int col, cues::LabCue cue, Find find) {
  // Each turn says the cue first, so after a refusal the caption is told of it before the next
  // line is read. The cue is this function's own copy, so the refusal ends with the call.
  while (true) {
    cues::say(con, cue);
    const std::optional<std::string> typed = read_lab_line(con, row, col, 8);
    if (!typed) return std::nullopt;
    // The length is tested first, so an empty line never reaches [0], and 12 is refused although
    // it begins with a valid key.
    if (typed->size() == 1 && find((*typed)[0])) {
      // The start and the noise share one screen, so a refusal of the start's key would otherwise
      // still stand there while the noise is asked.
      if (cue.refused) blank_row(con, row + 2);
      return (*typed)[0];
    }
    blank_row(con, row, col);
    blank_row(con, row + 2);
    text_at(con, row + 2, 2, "Scelta non valida: " + typed->substr(0, 18));
    cue.refused = cues::LabRefused{.why = cues::LabRefusal::NotAChoice, .typed = *typed};
  }
}

// What the lab is for, in four lines, and its keys.
LabStep show_welcome(Console& con, const LabSession& s) {
  begin_lab_screen(con, 7, "LABORATORIO DELL'OSSERVATORE");
  text_at(con, 4, 1, " Si sceglie che cosa misurare, si vede");
  text_at(con, 5, 1, " se lo stato si ricava, si sceglie come");
  text_at(con, 6, 1, " si spegne l'errore e lo si guarda.");
  text_at(con, 8, 1, " Invio avanti, Esc indietro, F fine.");
  cues::say(con, lab_cue(s, cues::LabScreen::Welcome));
  switch (wait_lab_key(con)) {
    case LabKey::Next: return LabStep::Outputs;
    case LabKey::Leave: return LabStep::FKey;
    default: return LabStep::Leaving;
  }
}

// F asks before the lab ends: Enter or F leaves, Esc goes back to the screen it came from.
bool confirm_leaving(Console& con) {
  begin_lab_screen(con, 8, "USCIRE DAL LABORATORIO?");
  text_at(con, 4, 1, " Invio o F: esci.");
  text_at(con, 5, 1, " Esc: resta.");
  // An empty session gives a cue with no measurement and no run, whatever was chosen before.
  LabSession blank;
  cues::say(con, lab_cue(blank, cues::LabScreen::Leaving));
  switch (wait_lab_key(con)) {
    case LabKey::Next:
    case LabKey::Leave: return true;
    default: return false;
  }
}

LabStep show_outputs(Console& con, LabSession& s) {
  begin_lab_screen(con, 7, "LABORATORIO DELL'OSSERVATORE");
  text_at(con, 3, 1, " Che cosa si misura?        y = c x");
  int row = 5;
  for (const OutputChoice& o : output_choices()) {
    std::string symbol(o.symbol);
    // Pads the symbol to six characters so the descriptions line up: x1 gets four blanks, x3+x5
    // one.
    symbol.resize(6, ' ');
    text_at(con, row++, 1, std::string(" ") + o.key + "  " + symbol + std::string(o.italian));
  }
  text_at(con, 16, 1, " Scegli (1-9) e premi Invio:");
  text_at(con, 22, 1, " Invio conferma   Esc esce");
  // On coming back here the session still holds the earlier choices. The cue is made from an empty
  // one, so it does not tell them; only what F does is carried over.
  LabSession blank;
  blank.f_to_menu = s.f_to_menu;
  const auto key = read_choice(con, 16, 30, lab_cue(blank, cues::LabScreen::Outputs),
                               [](char c) { return output_choice(c) != nullptr; });
  if (!key) return LabStep::Leaving;
  s.output = output_choice(*key);
  // The later screens read the rank and the hidden directions from here, so they are renewed
  // together with the output. Eigenvalues and gains of an earlier output stay in the session until
  // the eigenvalue screen replaces them.
  s.seen = observe(s.output->c);
  return LabStep::Observability;
}

LabStep show_observability(Console& con, const LabSession& s) {
  begin_lab_screen(con, 13, " OSSERVABILITA' ");
  text_at(con, 3, 1, " Si misura y = " + std::string(s.output->symbol));
  text_at(con, 4, 1, " (" + std::string(s.output->italian) + ")");
  std::string c_row = " c =";
  for (auto v : s.output->c) c_row += "  " + std::to_string(v) + " ";
  text_at(con, 6, 1, c_row);
  text_at(con, 8, 1, " O = [c; cA; ...; cA^5]   rango " + std::to_string(s.seen.rank));
  if (s.seen.rank == 6) {
    text_at(con, 10, 1, " det O = " + determinant_text(s.seen));
    text_at(con, 12, 1, " Poiche' det O # 0 il sistema e'");
    text_at(con, 13, 1, " completamente osservabile da y:");
    text_at(con, 14, 1, " tutto lo stato si ricava.");
  } else {
    text_at(con, 10, 1, " Il rango e' minore di 6: il sistema");
    text_at(con, 11, 1, " non e' completamente osservabile.");
    text_at(con, 13, 1, " Direzioni che non si vedono:");
    int row = 15;
    const std::vector<std::string> words = hidden_words(s.seen);
    // Each direction takes two rows from 15 on, so rows 15 to 20 hold three. At row 21 the loop
    // stops, which keeps row 22 free for the keys; a fourth direction would not be drawn.
    for (std::size_t i = 0; i < s.seen.hidden.size() && row < 21; ++i) {
      text_at(con, row++, 1, "  v = (" + row_text(s.seen.hidden[i]) + ")");
      text_at(con, row++, 2, words[i]);
    }
  }
  text_at(con, 22, 1, kKeysLine);
  cues::say(con, lab_cue(s, cues::LabScreen::Observability));
  switch (wait_lab_key(con)) {
    case LabKey::Next: return LabStep::Eigenvalues;
    case LabKey::Leave: return LabStep::FKey;
    default: return LabStep::Outputs;
  }
}

// The eigenvalue line's refusals (a menu writes its own on one line, in read_choice).
std::string_view refusal_text(cues::LabRefusal why) {
  switch (why) {
    case cues::LabRefusal::NotANumber: return " Non e' un numero:";
    case cues::LabRefusal::WrongCount: return " Servono sei autovalori; letti:";
    case cues::LabRefusal::NotDecaying: return " Velocita' 0: l'errore non si spegne:";
    case cues::LabRefusal::TooFast: return " Troppo veloce (al massimo 100):";
    case cues::LabRefusal::TooSlow: return " Troppo lento (almeno 0.01):";
    case cues::LabRefusal::NotAChoice:
    case cues::LabRefusal::Count: break;
  }
  return "";
}

// The warning before an error that grows: Enter goes on to the gains, Esc back to the
// eigenvalues.
LabStep show_growing(Console& con, const LabSession& s) {
  begin_lab_screen(con, 15, "ATTENZIONE");
  text_at(con, 3, 1, " Una parte reale e' 0 o positiva:");
  text_at(con, 4, 1, " l'errore non si spegne, crescera'.");
  text_at(con, 6, 1, " Guarda: il grafico e il disegno");
  text_at(con, 7, 1, " restano nello schermo, la riga in");
  text_at(con, 8, 1, " fondo dice di quanto e' cresciuto.");
  text_at(con, 22, 1, kKeysLine);
  cues::say(con, lab_cue(s, cues::LabScreen::Growing));
  switch (wait_lab_key(con)) {
    case LabKey::Next: return LabStep::Gains;
    case LabKey::Leave: return LabStep::FKey;
    default: return LabStep::Eigenvalues;
  }
}

// Asks until a line gives eigenvalues or Esc is pressed; the session's gains change only when the
// next step is Gains. With 5 typed the wanted values are -5, -5.1 and so on to -5.5; at rank 4 the
// first four, down to -5.3, are used.
LabStep show_eigenvalues(Console& con, LabSession& s) {
  begin_lab_screen(con, 10, "AUTOVALORI DELL'ERRORE");
  text_at(con, 3, 1, " Scrivi una velocita' s: gli autova-");
  text_at(con, 4, 1, " lori saranno -s, -s-0.1, ..., -s-0.5;");
  text_at(con, 5, 1, " oppure sei autovalori separati da");
  text_at(con, 6, 1, " virgole (a+bi vale per a+bi e a-bi).");
  text_at(con, 8, 1, " Esempi:  5");
  text_at(con, 9, 1, "          -4.8,-4.9,-5,-5.1,-5.2,-5.3");
  text_at(con, 10, 1, "          -2+3i,-1,-3,-4,-5");
  if (s.seen.rank < 6) {
    text_at(con, 12, 1, " La misura vede " + std::to_string(s.seen.rank) + " autovalori su 6:");
    text_at(con, 13, 1, " si useranno i primi " + std::to_string(s.seen.rank) + ".");
  }
  text_at(con, 15, 1, " ?");
  text_at(con, 22, 1, " Invio conferma   Esc indietro");
  cues::LabCue cue = lab_cue(s, cues::LabScreen::Eigenvalues);
  while (true) {
    cues::say(con, cue);
    const std::optional<std::string> typed = read_lab_line(con, 15, 4, 36);
    if (!typed) return LabStep::Observability;
    const EigenvalueEntry entry = read_eigenvalues(*typed);
    if (const auto* values = std::get_if<std::vector<Eigenvalue>>(&entry)) {
      // Stored before the warning, because the growing screen builds its cue from the session.
      s.wanted = *values;
      if (error_grows(placed_eigenvalues(s.wanted, s.seen.rank))) {
        const LabStep next = show_growing(con, s);
        // Esc comes back as Eigenvalues, so the main loop calls this function again and the screen
        // is drawn afresh; the gains are left as they were.
        if (next != LabStep::Gains) return next;
      }
      // These two go together: the printed gains are made from the ones just computed, and the
      // next screen shows them, so neither may be left over from earlier eigenvalues.
      s.gains = ackermann_gains(s.output->c, s.seen.rank, s.wanted);
      s.printed = printed_gains(s.output->c, s.seen.rank, s.wanted, s.gains);
      return LabStep::Gains;
    }
    const cues::LabRefused& refused = std::get<cues::LabRefused>(entry);
    blank_row(con, 15, 4);
    blank_row(con, 17);
    blank_row(con, 18);
    text_at(con, 17, 1, refusal_text(refused.why));
    text_at(con, 18, 2, refused.typed.substr(0, 36));
    cue.refused = refused;
  }
}

LabStep show_gains(Console& con, const LabSession& s) {
  begin_lab_screen(con, 8, "GUADAGNI DELLO STIMATORE");
  text_at(con, 3, 1, " Autovalori scelti:");
  int row = 4;
  for (const std::string& r : eigenvalue_rows(placed_eigenvalues(s.wanted, s.seen.rank), 2, 36))
    text_at(con, row++, 3, r);
  row = 7;
  for (int i = 0; i < 6; ++i) text_at(con, row++, 1, " l" + std::to_string(i + 1) + " = " + s.printed.text[i]);
  // A miss above the tolerance means that even this many digits do not bring the eigenvalues close
  // enough to the chosen ones. The caption's cue uses the same limit.
  text_at(con, 14, 1,
          s.printed.miss <= kPlacementTolerance
              ? " (" + std::to_string(s.printed.digits) + " cifre significative)"
              : " (" + std::to_string(s.printed.digits) + " cifre, e ancora non bastano)");
  text_at(con, 16, 1, " Con questi numeri gli autovalori");
  text_at(con, 17, 1, " di A+lc sono:");
  row = 18;
  for (const std::string& r : eigenvalue_rows(s.printed.eigenvalues, 3, 36)) text_at(con, row++, 3, r);
  text_at(con, 22, 1, kKeysLine);
  cues::say(con, lab_cue(s, cues::LabScreen::Gains));
  switch (wait_lab_key(con)) {
    case LabKey::Next: return LabStep::Start;
    case LabKey::Leave: return LabStep::FKey;
    default: return LabStep::Eigenvalues;
  }
}

// The start's menu: the three starts with the lab's linear pendulum as the real one, then the
// same three with the game's own pendulum, then with the full nonlinear one.
constexpr int kStartsOfAModel = 3;
// Stops the build if a start or a pendulum is added: three by three fill the keys 1 to 9, and the
// arithmetic below counts on it.
static_assert(static_cast<int>(cues::kCount<cues::LabStart>) == kStartsOfAModel &&
                  static_cast<int>(cues::kCount<cues::LabModel>) * kStartsOfAModel == 9,
              "the start's menu keys 1 to 9 are a start of each real pendulum");
// The starts repeat every three keys: '5' is 4 past '1' and 4 % 3 = 1, so it looks up '2'. A key
// outside 1 to 9 gives null, which the menu refuses.
const StartingStates* start_of_key(char key) {
  if (key < '1' || key > '9') return nullptr;
  return starting_state(static_cast<char>('1' + (key - '1') % kStartsOfAModel));
}
// '5' gives 4 / 3 = 1 and '9' gives 8 / 3 = 2, taken as enum values, so LabModel's order must
// match the groups listed on the screen. The range is not checked here: pass only a key that
// start_of_key accepts.
cues::LabModel model_of_key(char key) { return static_cast<cues::LabModel>((key - '1') / kStartsOfAModel); }
// Undoes the two above: start '2' with model 1 gives '5'. It holds while the starts' own keys are
// '1' to '3'.
char key_of(const StartingStates& start, cues::LabModel model) {
  return static_cast<char>(start.key + kStartsOfAModel * static_cast<int>(model));
}

// Draws both questions at once. The answers are read later at column 16 of rows 9 and 17, so
// prompts and reads must move together; rows 11 and 19, two below each, stay free for refusals.
// The noise names need s.output for their unit.
void show_start_and_noise_lists(Console& con, const LabSession& s) {
  begin_lab_screen(con, 14, "IL CONFRONTO");
  text_at(con, 3, 1, " Da dove partono i due pendoli?");
  int row = 5;
  for (const StartingStates& st : starting_states())
    text_at(con, row++, 1, std::string(" ") + st.key + "  " + std::string(st.italian));
  text_at(con, 8, 1, " 4-6 pendolo del gioco, 7-9 non lineare");
  text_at(con, 9, 1, " Scegli (1-9):");
  text_at(con, 10, 1, " (1-3: il pendolo reale e' lineare)");
  text_at(con, 12, 1, " Rumore sulla misura:");
  row = 13;
  for (const NoiseLevel& n : noise_levels())
    text_at(con, row++, 1, std::string(" ") + n.key + "  " + noise_menu_name(s, n));
  text_at(con, 17, 1, " Scegli (0-2):");
  text_at(con, 22, 1, " Invio conferma   Esc indietro");
}

LabStep show_start(Console& con, LabSession& s) {
  show_start_and_noise_lists(con, s);
  const auto key =
      read_choice(con, 9, 16, lab_cue(s, cues::LabScreen::Start), [](char c) { return start_of_key(c) != nullptr; });
  if (!key) return LabStep::Gains;
  s.start = start_of_key(*key);
  s.model = model_of_key(*key);
  return LabStep::Noise;
}

LabStep show_noise(Console& con, LabSession& s, bool fresh_screen) {
  if (fresh_screen) {
    show_start_and_noise_lists(con, s);
    // Writes back the key typed earlier, worked out from the stored start and pendulum, since the
    // redrawn prompt is empty. s.start must be set by then.
    text_at(con, 9, 16, std::string(1, key_of(*s.start, s.model)));
  }
  const auto key =
      read_choice(con, 17, 16, lab_cue(s, cues::LabScreen::Noise), [](char c) { return noise_level(c) != nullptr; });
  if (!key) return LabStep::Start;
  s.noise = noise_level(*key);
  return LabStep::Comparison;
}

}  // namespace
}  // namespace lab

void run_observer_lab(Console& con, LabF f) {
  using lab::LabStep;
  lab::LabSession session;
  session.f_to_menu = f == LabF::BackToMenu;
  LabStep step = LabStep::Welcome, last = LabStep::Welcome;
  while (step != LabStep::Leave) {
    // F is turned into a real step before anything else, so last still names the screen it was
    // pressed on when the question is asked.
    if (step == LabStep::FKey) step = session.f_to_menu ? LabStep::Outputs : LabStep::Leaving;
    const LabStep previous = last;
    if (step == LabStep::Leaving) {
      // Esc goes back to the screen F was pressed on; the noise's is drawn afresh.
      step = lab::confirm_leaving(con) ? LabStep::Leave : previous;
      // The screen gone back to sets last again at its turn, so a second F or Esc there can return
      // to it too.
      last = LabStep::Leaving;
      continue;
    }
    last = step;
    switch (step) {
      case LabStep::Welcome: step = lab::show_welcome(con, session); break;
      case LabStep::Outputs: step = lab::show_outputs(con, session); break;
      case LabStep::Observability: step = lab::show_observability(con, session); break;
      case LabStep::Eigenvalues: step = lab::show_eigenvalues(con, session); break;
      case LabStep::Gains: step = lab::show_gains(con, session); break;
      case LabStep::Start: step = lab::show_start(con, session); break;
      // The noise is asked on the start's screen, under it; coming back from the comparison
      // the screen is drawn again.
      case LabStep::Noise: step = lab::show_noise(con, session, previous != LabStep::Start); break;
      case LabStep::Comparison: step = lab::show_lab_comparison(con, session); break;
      // None of these three gets here: FKey is replaced above, Leaving is handled before the
      // switch and Leave ends the loop.
      case LabStep::FKey:
      case LabStep::Leaving:
      case LabStep::Leave: break;
    }
  }
}

}  // namespace morbi
