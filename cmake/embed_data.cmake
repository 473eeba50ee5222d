# Writes the data lists of data/ into a C++ source, in program order, exactly as shipped.
set(body "// Generated from data/ by cmake/embed_data.cmake; edit the lists there.\n#include \"console/data_lists.h\"\n\nnamespace morbi {\n\nconst std::vector<EmbeddedList>& embedded_lists() {\n  static const std::vector<EmbeddedList> lists{\n")
foreach(list ${LISTS})
  file(READ ${DATA_DIR}/${list} text)
  string(APPEND body "      {\"${list}\", R\"morbi-data(${text})morbi-data\"},\n")
endforeach()
string(APPEND body "  };\n  return lists;\n}\n\n}  // namespace morbi\n")
file(WRITE ${OUT}.tmp "${body}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
