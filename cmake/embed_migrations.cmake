# Writes the store's SQL migrations (store/migrations/NNNN_name.sql) into a C++ source, in the
# order of their numbers, exactly as written; each entry starts with its number.
include(${CMAKE_CURRENT_LIST_DIR}/embed_text.cmake)
file(GLOB names RELATIVE ${MIGRATION_DIR} ${MIGRATION_DIR}/*.sql)
list(SORT names)
set(numbers "")
foreach(name ${names})
  if(NOT name MATCHES "^([0-9][0-9][0-9][0-9])_([a-z0-9_]+)\\.sql$")
    message(FATAL_ERROR "store/migrations/${name}: a migration is named NNNN_words.sql")
  endif()
  math(EXPR version "${CMAKE_MATCH_1}")
  list(APPEND numbers "${version}, ")
endforeach()
embed_text(DIR ${MIGRATION_DIR} NAMES ${names} FIRST ${numbers} FROM store/migrations/ WHAT files END morbi-sql
           HEADER store/migrations.h NAMESPACE morbi::store FUNCTION migrations TABLE all
           TYPE "std::vector<Migration>")
