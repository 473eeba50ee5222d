# Writes the class server's pages (web/standings.*, web/teacher.*, web/class_board.js) into a
# C++ source, byte for byte, so the server needs no folder of its own to serve them.
set(EMBED_DIR ${WEB_DIR})
set(EMBED_NAMES ${PAGES})
set(EMBED_FROM web/)
set(EMBED_WHAT pages)
set(EMBED_HEADER class/standings_page.h)
set(EMBED_NAMESPACE morbi::classroom)
set(EMBED_TYPE "std::map<std::string, std::string, std::less<>>")
set(EMBED_FUNCTION class_pages)
set(EMBED_TABLE pages)
set(EMBED_END morbi-page)
include(${CMAKE_CURRENT_LIST_DIR}/embed_text.cmake)
