/*
 * Looks up embedded pages by name and builds the page shown when the browser game is missing,
 * passing the class name through the escaper first.
 */
#include "class/standings_page.h"

namespace morbi::classroom {

const std::string& class_page(std::string_view name) {
  // The result is a reference, so the empty answer must outlive the call.
  static const std::string none;
  const auto& pages = class_pages();
  const auto found = pages.find(name);
  return found == pages.end() ? none : found->second;
}

std::string html_escaped(std::string_view text) {
  std::string escaped;
  // One pass over the source characters, so the ampersand of an entity just written is not escaped
  // again.
  for (char c : text) {
    switch (c) {
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '&': escaped += "&amp;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string no_game_page(const std::string& class_name) {
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>MORBILANTESCA</title></head><body>"
         "<h1>" +
         html_escaped(class_name) +
         "</h1><p>The browser game is not built beside this server (build it with "
         "<code>./build.sh class</code>). The window game joins with <code>morbilantesca --class ADDRESS</code>; "
         "the standings are at <a href=\"standings\">standings</a>.</p></body></html>\n";
}

}  // namespace morbi::classroom
