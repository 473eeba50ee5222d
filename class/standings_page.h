// The pages the class server writes itself: the standings for the projector (its HTML, script
// and style as separate files, so the page's policy allows no inline script or style), and the
// student's page when the browser game is not built beside the server.
#pragma once

#include <string>

namespace morbi::classroom {

const std::string& standings_html();
const std::string& standings_js();
const std::string& standings_css();
/// A page saying the browser game is missing, with the class name written as text.
std::string no_game_page(const std::string& class_name);

}  // namespace morbi::classroom
