# Writes the class server's pages (web/standings.*, web/teacher.*, web/class_board.js) into a
# C++ source, byte for byte, so the server needs no folder of its own to serve them.
include(${CMAKE_CURRENT_LIST_DIR}/embed_text.cmake)
embed_text(DIR ${WEB_DIR} NAMES ${PAGES} FROM web/ WHAT pages END morbi-page
           HEADER class/standings_page.h NAMESPACE morbi::classroom FUNCTION class_pages TABLE pages
           TYPE "std::map<std::string, std::string, std::less<>>")
