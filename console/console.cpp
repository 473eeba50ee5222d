/*
 * Sets up the console's blank text screen, passes captions on to the host, and turns two kinds of
 * picture file into checked images. Both readers get their bytes from the host, keep the error for
 * a missing picture apart from the one for an unreadable picture, and throw ConsoleError instead
 * of returning a partial image. They change nothing in the console: a ScreenImage reaches the
 * screen through load_screen and a SpriteImage through place, which check the sizes again.
 */
#include "console/console.h"

#include <cstdio>

#include "console/caption.h"
#include "console/item_file.h"

namespace morbi {

Console::Console(Host& host) : host_(host), paints_(host.shows_pixels()), caption_(std::make_unique<Caption>()) {
  // A machine starts with a blank text screen in white on black.
  for (std::size_t i = 0; i < screen_.text.size(); i += 2) {
    screen_.text[i] = ' ';
    screen_.text[i + 1] = text_attribute_;
  }
}

Console::~Console() = default;

void Console::caption(const Caption& caption) {
  // The first comparison is with the default Caption made in the constructor, so an equal first
  // caption is not announced either.
  if (caption == *caption_) return;
  *caption_ = caption;
  host_.show_caption(*caption_);
}

void Console::end_program(int status) { throw ProgramEnd{status}; }

ScreenImage Console::read_screen_image(std::string_view name) const {
  const FileRead file = host_.read_picture(name);
  if (!file.found) throw ConsoleError(file.error);
  const std::string where = "'" + std::string(name) + "'";
  if (!file.bytes) throw ConsoleError("cannot read the screen image " + where + ": " + file.error);
  const std::string& b = *file.bytes;
  const std::string& path = file.where;
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(b[i]); };
  // Low byte first: bytes 0x34 0x12 make 0x1234.
  auto word = [&](std::size_t i) { return static_cast<std::uint16_t>(byte(i) | (byte(i + 1) << 8)); };

  if (b.empty()) throw ConsoleError(where + " is not a screen image (the file is empty; " + path + ")");
  if (byte(0) != 0xFD) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", byte(0));
    throw ConsoleError(where + " is not a screen image (first byte " + hex + "; " + path + ")");
  }
  // The length word takes bytes 5 and 6, so seven bytes must exist before it is read; this also
  // keeps size() - 7 below from wrapping round.
  if (b.size() < 7)
    throw ConsoleError(where + " is too short for a screen image header (" + std::to_string(b.size()) + " bytes; " +
                       path + ")");
  ScreenImage image;
  image.segment = word(1);
  image.offset = word(3);
  image.length = word(5);
  if (image.length > kGraphicsBytes)
    throw ConsoleError(where + ": header says " + std::to_string(image.length) + " bytes, more than the " +
                       std::to_string(kGraphicsBytes) + " of screen memory (" + path + ")");
  // A file longer than its header says passes, and the copy below leaves the surplus out: length
  // 100 in a 120-byte file takes bytes 7 to 106.
  if (image.length > b.size() - 7)
    throw ConsoleError(where + ": header says " + std::to_string(image.length) + " bytes, file has " +
                       std::to_string(b.size() - 7) + " (" + path + ")");
  image.bytes.assign(b.begin() + 7, b.begin() + 7 + image.length);
  return image;
}

namespace {

std::optional<std::int32_t> whole_number(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // Stopping here keeps the value small however many digits follow. 32768 itself must get
    // through, since "-32768" is valid; without a minus the range check below turns it away.
    if (value > 32768) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < -32768 || value > 32767) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace

SpriteImage Console::read_sprite(std::string_view name, std::size_t count, std::size_t buffer_words) const {
  FileRead file = host_.read_picture(name);
  if (!file.found) throw ConsoleError(file.error);
  const std::string where = "the sprite file '" + std::string(name) + "' (" + file.where + ")";
  if (count > buffer_words)
    throw ConsoleError(where + ": " + std::to_string(count) + " words do not fit a buffer of " +
                       std::to_string(buffer_words));
  if (!file.bytes) throw ConsoleError("cannot read " + where + ": " + file.error);

  SpriteImage image;
  image.words.assign(buffer_words, 0);
  ItemReader reader(std::move(*file.bytes));
  for (std::size_t k = 0; k < count; ++k) {
    const std::optional<Item> item = reader.next();
    if (!item)
      throw ConsoleError(where + " has only " + std::to_string(k) + " items, " + std::to_string(count) + " are needed");
    // A quoted item is refused even when it holds only digits.
    const std::optional<std::int32_t> value = item->quoted ? std::nullopt : whole_number(item->text);
    if (!value)
      throw ConsoleError(where + ": item " + std::to_string(k + 1) + " (\"" + item->text +
                         "\") is not a whole number from -32768 to 32767");
    // Negative items keep their 16-bit pattern: -1 becomes 0xFFFF.
    image.words[k] = static_cast<std::uint16_t>(*value);
  }
  if (count >= 2) {
    const std::size_t pixel_bytes = static_cast<std::size_t>(image.row_bytes()) * image.height();
    // Two header words, then the pixel bytes two to a word, with an odd last byte taking a word of
    // its own: 45 bytes need 2 + 23 = 25 words.
    const std::size_t words_needed = 2 + (pixel_bytes + 1) / 2;
    if (words_needed > count)
      throw ConsoleError(where + ": its header says " + std::to_string(image.words[0]) + " bits by " +
                         std::to_string(image.words[1]) + " rows, " + std::to_string(words_needed) +
                         " words, but only " + std::to_string(count) + " are read");
  }
  return image;
}

}  // namespace morbi
