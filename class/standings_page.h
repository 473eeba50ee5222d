// The pages the class server serves itself: the standings for the projector and the teacher's
// page (each its HTML, script and style as separate files from web/, embedded at build time, so
// the pages' policy allows no inline script or style), the board's script they share with the
// game's class mode, and the student's page when the browser game is not built beside the server.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace morbi::classroom {

/// The embedded pages by their file names in web/ ("standings.html", "teacher.js", …).
const std::map<std::string, std::string, std::less<>>& class_pages();
/// One of them; empty when there is none of that name.
const std::string& class_page(std::string_view name);
/// `text` with the characters that could start markup or end an attribute written as entities.
std::string html_escaped(std::string_view text);
/// A page saying the browser game is missing, with the class name written as text.
std::string no_game_page(const std::string& class_name);

}  // namespace morbi::classroom
