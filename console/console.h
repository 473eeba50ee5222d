// The console: the display adapter, tone generator, keyboard, item files, data lists, clock and
// random numbers that the program was written for. Screen strings are code page 437 bytes
// (see console/cp437.h for writing them as UTF-8 literals). Rows and columns count from 1.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/adapter.h"
#include "console/data_lists.h"
#include "console/host.h"
#include "console/images.h"
#include "console/music_string.h"
#include "console/random.h"

namespace morbi {

/// A fault in the program's own strings or files (an unknown turtle command, a picture file with
/// a bad header): the message names the string or the file and what is wrong.
class ConsoleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Why a number typed at a line input is refused. The console's own reading gives each of them;
/// the program gives OutOfRange too, for a number read well but outside what it asks for (a
/// stake of 0 or above its limit), so the player hears one set of reasons wherever they type.
enum class NumberRefusal : std::uint8_t {
  NotANumber,     // no number at all ("abc", "1e", an empty line)
  DecimalMark,    // more than one decimal mark, or a comma beside a point ("0,5,3", "0.5.3", "1,000.5")
  OutOfRange,     // a number in form too large for any real ("1e999", fifty digits), or outside the asked range
  ThousandsMark,  // digits grouped by commas ("1,000") or by more than one point ("1.000.000")
  Count,
};

enum class LineEnd : std::uint8_t { No, Yes };
enum class Placement : std::uint8_t { Xor, Overwrite };

class Console {
 public:
  explicit Console(Host& host);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  const Adapter& adapter() const { return screen_; }

  // ---- Screen -------------------------------------------------------------------------------
  /// Text or graphics screen; clears it. Text mode after graphics has 40 columns.
  void screen_mode(ScreenMode mode);
  /// 40 or 80 columns; clears the screen.
  void set_width(int columns);
  /// Text colours: foreground 0–15, background 0–7; an omitted border stays as it was.
  void text_colour(int foreground, int background, std::optional<int> border = std::nullopt);
  /// Graphics colours: background 0–15 for colour 0, palette 0 or 1 for colours 1–3.
  void graphics_colour(int background, int palette);
  /// Clears the current screen (text: blanks in the current colours; graphics: colour 0) and
  /// puts the cursor at row 1, column 1.
  void clear();
  /// Cursor to row, column; an omitted visibility stays as it was.
  void locate(int row, int col, std::optional<bool> cursor_visible = std::nullopt);
  /// Prints CP437 bytes at the cursor. A string that does not fit the rest of the row starts on
  /// the next; filling the last column moves down; a line end erases nothing.
  void print(std::string_view cp437, LineEnd end = LineEnd::No);
  /// Prints a number in the screen's number form: a blank or "-", at most 7 significant digits,
  /// no zero before the point, no trailing zeros, one blank after (0.59999996 prints " .6 ").
  void print_number(float value, LineEnd end = LineEnd::No);
  /// Formatted print: each run of "#" in the format is a right-aligned field of the value
  /// rounded to that many places; the rest is printed as it stands.
  void print_formatted(std::string_view format, float value, LineEnd end = LineEnd::No);

  // ---- Graphics (coordinates off the screen are clipped) ---------------------------------
  void line(int x1, int y1, int x2, int y2, int colour = 3);
  /// A line from the last point referenced.
  void line_to(int x2, int y2, int colour = 3);
  void box(int x1, int y1, int x2, int y2, int colour = 3);
  void filled_box(int x1, int y1, int x2, int y2, int colour = 3);
  void circle(int x, int y, int radius, int colour = 3);
  /// Floods from (x, y) with paint up to pixels of the border colour.
  void fill(int x, int y, int paint, int border);
  /// Turtle string from the last point: C colour; U D L R E F G H moves (with a count,
  /// 1 if omitted); B moves without drawing, N returns after the move; M x,y. Blanks and ";"
  /// separate commands. Throws ConsoleError naming the string and position on a bad command.
  void turtle(std::string_view commands);
  /// The rectangle (inclusive corners) as a SpriteImage.
  SpriteImage capture(int x1, int y1, int x2, int y2) const;
  /// Puts a SpriteImage with its top-left corner at (x, y); clipped at the screen's edges.
  void place(int x, int y, const SpriteImage& image, Placement action);
  /// Copies a ScreenImage into the current screen's memory at the given offset, or at the
  /// offset of its own header when omitted. Bytes past the screen memory are an error.
  void load_screen(const ScreenImage& image, std::optional<std::uint16_t> offset = std::nullopt);

  // ---- Sound ------------------------------------------------------------------------------
  /// A tone of hz for ticks of 1/18.2 s (fractions allowed); 32767 Hz is silent. In the
  /// foreground mode it returns once sounded; in the background mode it is queued.
  void tone(float hz, float ticks);
  /// A short beep.
  void beep();
  /// A music string: MF MB MS MN ML, T O L P N < >, notes A–G with # + - and dots and lengths.
  /// Throws ConsoleError naming the string and position on a bad command.
  void music(std::string_view commands);
  bool background_music() const { return music_.background; }
  /// Whether the tones are heard now (see Host::sound_heard).
  bool sound_heard() { return host_.sound_heard(); }

  // ---- Keyboard -----------------------------------------------------------------------------
  /// The waiting key or "" at once (an extended key is "\0" followed by its scan code).
  std::string poll_key();
  /// A key pause: waits until a key arrives and returns it.
  std::string wait_key();
  /// Switches the function-key label line off (row 25 belongs to the program).
  void key_labels_off();
  /// Prints the prompt, reads an edited line (at most 255 characters) ended by Enter, and
  /// returns it without the blanks typed before and after it (the screen shows them).
  std::string input_line(std::string_view prompt);
  /// What the player typed at a line input for a number that was refused, and why.
  using RefusedNumber = std::function<void(const std::string& typed, NumberRefusal why)>;
  /// A number read by input_number_reply, and the line as typed (without the blanks around it).
  struct NumberReply {
    float value = 0;
    std::string typed;
  };
  /// As input_line, into a number: text that is not a finite number is refused and asked again,
  /// after on_refused hears of it. A number with one decimal comma and no point reads as with a
  /// point ("0,5" is 0.5), unless the comma could as well group thousands ("1,000").
  NumberReply input_number_reply(std::string_view prompt, const RefusedNumber& on_refused = {});
  float input_number(std::string_view prompt, const RefusedNumber& on_refused = {}) {
    return input_number_reply(prompt, on_refused).value;
  }

  // ---- Time ---------------------------------------------------------------------------------
  double now_s() { return host_.now_s(); }
  /// Waits until the clock reaches the time; typed keys gather in the buffer meanwhile.
  void wait_until(double time_s);
  void pause(double seconds) { wait_until(now_s() + seconds); }
  std::string time_of_day() { return host_.time_of_day(); }
  std::string timestamp() { return host_.timestamp(); }

  // ---- Random numbers -----------------------------------------------------------------------
  void seed(int value) { random_.seed(value); }
  float random() { return random_.next(); }
  /// The generator itself, for what draws from it without the rest of the console.
  Random& random_source() { return random_; }

  // ---- Data lists ---------------------------------------------------------------------------
  DataLists& data() { return data_; }

  // ---- Files --------------------------------------------------------------------------------
  /// A ScreenImage file (7-byte header 0xFD, segment, offset, length, then the bytes).
  /// A picture the host cannot find or read is a ConsoleError naming it and why.
  ScreenImage read_screen_image(std::string_view name) const;
  /// The first `count` integer items of a sprite file (each −32768 to 32767) as words.
  SpriteImage read_sprite(std::string_view name, std::size_t count, std::size_t buffer_words) const;

  // ---- The data file (the leaderboard), through the host --------------------------------------
  /// Reads the data file and writes what `change` makes of it, as one step no other game
  /// sharing the file comes between (see Host::update_data).
  FileUpdate update_data_file(std::string_view name, const FileChanger& change) {
    return host_.update_data(name, change);
  }
  /// The data file as the person running the program knows it (a path), for messages.
  std::string data_file_location(std::string_view name) { return host_.data_location(name); }
  /// A file for the player to take elsewhere, as the host keeps them (see Host::update_export).
  FileUpdate update_export_file(std::string_view name, const FileChanger& change) {
    return host_.update_export(name, change);
  }
  std::string export_file_location(std::string_view name) { return host_.export_location(name); }
  /// One line for the person running the program, about its files: the host shows or keeps it.
  void report(std::string_view line) { host_.report(line); }
  /// Results not saved, kept for a later game (see Host::keep_unsaved).
  std::string keep_unsaved(std::string_view name, std::string_view stamp, std::string_view bytes, std::string* why) {
    return host_.keep_unsaved(name, stamp, bytes, why);
  }
  std::vector<KeptResults> kept_unsaved(std::string_view name) { return host_.kept_unsaved(name); }
  void forget_kept(const std::string& where) { host_.forget_kept(where); }

  // ---- The caption beside the picture, drawn by the host ----------------------------------
  /// Makes this the current caption; the host hears of it only when it differs from the last.
  void caption(const Caption& caption);
  const Caption& caption() const { return *caption_; }

  // ---- What keys typed now are for, as the program says at each of its moments ------------
  /// The host hears of it only when it changed.
  void typed_keys(TypedKeys now) {
    if (now == typed_keys_) return;
    typed_keys_ = now;
    host_.typed_keys(now);
  }
  TypedKeys typed_keys() const { return typed_keys_; }

  /// Ends the program (throws ProgramEnd).
  [[noreturn]] void end_program(int status = 0);

 private:
  void changed() { ++screen_.generation; }

  Host& host_;
  const bool paints_;  // the host shows the graphics screen's pixels
  Adapter screen_;
  KeyBuffer keys_;
  DataLists data_;
  Random random_;
  std::unique_ptr<Caption> caption_;  // never null
  TypedKeys typed_keys_ = TypedKeys::ForNow;

  std::uint8_t text_attribute_ = 0x07;
  int last_x_ = 0;  // last point referenced, for line_to and turtle strings
  int last_y_ = 0;
  bool pending_wrap_ = false;  // the last print filled the last column

  MusicSettings music_;     // as the last music string left them
  double sound_end_s_ = 0;  // end of the last scheduled tone

  // Sound and line input (console_sound.cpp, console_keyboard.cpp).
  struct Cell {
    int row = 1;
    int col = 1;
  };
  /// The cells a line input wrote: from the prompt's first to the last echoed character.
  struct LineSpan {
    Cell first;
    Cell last;
    bool any = false;
  };
  void schedule_sound(double hz, double ticks);
  std::string read_line(std::string_view prompt, LineSpan& span);
  int text_columns() const;
  Cell next_print_cell() const;
  Cell last_printed_cell() const;
  Cell cell_offset(Cell from, long cells) const;
  void blank_cells(Cell first, Cell last);

  // Printing and drawing (console_screen.cpp, console_graphics.cpp).
  void put_char(std::uint8_t c);
  void new_line();
  void scroll_up();
  void paint_graphics_cell(int row, int col, std::uint8_t c);
  /// Forgets the characters of the graphics text cells in the pixel rectangle whose glyph the
  /// screen no longer shows, so that the text dumps tell what is on the screen.
  void forget_covered_text(int left, int top, int right, int bottom);
  void plot(int x, int y, int colour);
};

}  // namespace morbi
