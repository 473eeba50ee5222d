# Writes the class server's pages (web/standings.*, web/teacher.*, web/class_board.js) into a
# C++ source, byte for byte, so the server needs no folder of its own to serve them.
set(body "// Generated from web/ by cmake/embed_class_pages.cmake; edit the pages there.\n#include \"class/standings_page.h\"\n\nnamespace morbi::classroom {\n\nconst std::map<std::string, std::string, std::less<>>& class_pages() {\n  static const std::map<std::string, std::string, std::less<>> pages{\n")
foreach(page ${PAGES})
  file(READ ${WEB_DIR}/${page} text)
  string(FIND "${text}" ")morbi-page\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${page} holds the text that ends its embedding")
  endif()
  string(APPEND body "      {\"${page}\", R\"morbi-page(${text})morbi-page\"},\n")
endforeach()
string(APPEND body "  };\n  return pages;\n}\n\n}  // namespace morbi::classroom\n")
file(WRITE ${OUT}.tmp "${body}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
