/*
 * Turns what the page sends for a key into the bytes the program reads, a code point through CP437
 * and a browser's name through the shared key names, and writes the table telling the page which
 * form to send for each named key.
 */
#include "hosts/web/web_keys.h"

#include "console/cp437.h"
#include "console/key_names.h"

namespace morbi {

std::optional<std::string> key_from_page(int code) {
  switch (code) {
    case '\r':
    case '\b':
    case '\t':
    case 0x1B: return std::string(1, static_cast<char>(code));
    default: break;
  }
  if (code < 0x20 || code == 0x7F) return std::nullopt;
  const int byte = unicode_to_cp437(static_cast<char32_t>(code));
  // Refused again after the conversion, so that no other character can arrive as a control byte.
  if (byte < 0x20 || byte == 0x7F) return std::nullopt;
  return std::string(1, static_cast<char>(byte));
}

std::optional<std::string> key_from_page_name(std::string_view name) { return key_of_browser_name(name); }

std::string page_key_table() {
  std::string table = "{";
  const auto entry = [&table](std::string_view name, const std::string& sent) {
    if (table.size() > 1) table += ',';
    ((table += '"') += name) += "\":";
    table += sent;
  };
  for (const ExtendedKeyName& named : kExtendedKeyNames) entry(named.browser, '"' + std::string(named.browser) + '"');
  // Control keys without a browser name get no entry.
  for (const ControlKeyName& named : kControlKeyNames)
    if (!named.browser.empty()) entry(named.browser, std::to_string(static_cast<unsigned char>(named.byte)));
  return table + "}";
}

}  // namespace morbi
