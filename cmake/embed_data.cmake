# Writes the data lists of data/ into a C++ source, in program order, exactly as shipped.
include(${CMAKE_CURRENT_LIST_DIR}/embed_text.cmake)
embed_text(DIR ${DATA_DIR} NAMES ${LISTS} FROM data/ WHAT lists END morbi-data
           HEADER console/data_lists.h NAMESPACE morbi FUNCTION embedded_lists TABLE lists
           TYPE "std::vector<EmbeddedList>")
