# Writes OUTPUT, a C++ source holding the text of INPUT as a raw string, so the library
# and schema.sql cannot drift apart.
file(READ "${INPUT}" text)
string(FIND "${text}" ")schema_sql\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the raw-string delimiter")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from schema.sql by embed_schema.cmake; edit schema.sql instead.\n"
  "#include <string_view>\n"
  "namespace datafolder::detail {\n"
  "extern const std::string_view kSchemaSql;\n"
  "const std::string_view kSchemaSql = R\"schema_sql(${text})schema_sql\";\n"
  "}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
