# Writes text files into a C++ source, byte for byte, as one table a function returns: the shape
# the data lists, the class server's pages and the store's migrations share. The script run with
# -P (cmake/embed_<what>.cmake) includes this and calls embed_text with
#   DIR       the folder the files are in;  NAMES  their names, in the table's order
#   FROM      that folder as the generated file names it ("web/")
#   WHAT      what the files are, for "edit the ... there"
#   HEADER    the header that declares the function
#   NAMESPACE  TYPE  FUNCTION  TABLE   the function, its table's type and its name
#   END       the raw strings' delimiter, which no file may hold
#   FIRST     optional, one per name: what the entry holds before the name ("1, ")
# and OUT, the C++ source written; it changes only when its text does.
function(embed_text)
  cmake_parse_arguments(EMBED "" "DIR;FROM;WHAT;HEADER;NAMESPACE;TYPE;FUNCTION;TABLE;END" "NAMES;FIRST" ${ARGN})
  get_filename_component(embed_script ${CMAKE_SCRIPT_MODE_FILE} NAME)
  set(body "// Generated from ${EMBED_FROM} by cmake/${embed_script}; edit the ${EMBED_WHAT} there.\n")
  string(APPEND body "#include \"${EMBED_HEADER}\"\n\nnamespace ${EMBED_NAMESPACE} {\n\n")
  string(APPEND body "const ${EMBED_TYPE}& ${EMBED_FUNCTION}() {\n  static const ${EMBED_TYPE} ${EMBED_TABLE}{\n")
  set(index 0)
  foreach(name ${EMBED_NAMES})
    file(READ ${EMBED_DIR}/${name} text)
    string(FIND "${text}" ")${EMBED_END}\"" clash)
    if(NOT clash EQUAL -1)
      message(FATAL_ERROR "${EMBED_FROM}${name} holds the text that ends its embedded string")
    endif()
    set(first "")
    if(DEFINED EMBED_FIRST)
      list(GET EMBED_FIRST ${index} first)
    endif()
    string(APPEND body "      {${first}\"${name}\", R\"${EMBED_END}(${text})${EMBED_END}\"},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND body "  };\n  return ${EMBED_TABLE};\n}\n\n}  // namespace ${EMBED_NAMESPACE}\n")
  file(WRITE ${OUT}.tmp "${body}")
  file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
endfunction()
