/*
 * Turns what the page hands over into the string pushed into the program's key buffer.
 * WebHost::collect_keys picks the way: a positive code goes to key_from_page, a negative one means
 * the key came by name and goes to key_from_page_name.
 */
#include "hosts/web/web_keys.h"

#include "console/cp437.h"
#include "console/scan_code.h"

namespace morbi {
namespace {

// The browser's names of the extended keys (KeyboardEvent.key); F1 and F10 are the page's own,
// yet a page may send them.
constexpr struct {
  std::string_view name;
  ScanCode code;
} kExtendedKeys[] = {
    {"F1", ScanCode::F1},          {"F2", ScanCode::F2},
    {"F3", ScanCode::F3},          {"F4", ScanCode::F4},
    {"F5", ScanCode::F5},          {"F6", ScanCode::F6},
    {"F7", ScanCode::F7},          {"F8", ScanCode::F8},
    {"F9", ScanCode::F9},          {"F10", ScanCode::F10},
    {"ArrowUp", ScanCode::Up},     {"ArrowDown", ScanCode::Down},
    {"ArrowLeft", ScanCode::Left}, {"ArrowRight", ScanCode::Right},
    {"Home", ScanCode::Home},      {"End", ScanCode::End},
    {"PageUp", ScanCode::PageUp},  {"PageDown", ScanCode::PageDown},
    {"Insert", ScanCode::Insert},  {"Delete", ScanCode::Delete},
};

}  // namespace

std::optional<std::string> key_from_page(int code) {
  switch (code) {
    // These four pass unchanged here, since the range check below would drop them with the other
    // control codes.
    case '\r':
    case '\b':
    case '\t':
    case 0x1B: return std::string(1, static_cast<char>(code));
    default: break;
  }
  if (code < 0x20 || code == 0x7F) return std::nullopt;
  const int byte = unicode_to_cp437(static_cast<char32_t>(code));
  // Checked again after the conversion: a byte below 0x20 would reach the program as a control
  // key. An é, U+00E9, passes as 0x82.
  if (byte < 0x20 || byte == 0x7F) return std::nullopt;
  return std::string(1, static_cast<char>(byte));
}

std::optional<std::string> key_from_page_name(std::string_view name) {
  for (const auto& extended : kExtendedKeys)
    if (extended.name == name) return extended_key(extended.code);
  return std::nullopt;
}

}  // namespace morbi
