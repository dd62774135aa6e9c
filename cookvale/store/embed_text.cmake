# Writes OUTPUT, a C++ source whose function FUNCTION (in namespace cookvale) returns the text of
# INPUT, so the shipped data file and the program cannot drift apart.
file(READ "${INPUT}" text)
string(FIND "${text}" ")embedded\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the raw-string delimiter")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} by embed_text.cmake; edit that file instead.\n"
  "#include <string_view>\n"
  "namespace cookvale {\n"
  "std::string_view ${FUNCTION}();\n"
  "std::string_view ${FUNCTION}() { return R\"embedded(${text})embedded\"; }\n"
  "}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
