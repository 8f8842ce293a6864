# Turns a file into a C++ source holding its bytes, so the program carries
# the file without reading anything at run time.
#   cmake -DINPUT=... -DOUTPUT=... -DSYMBOL=... -P embed_file.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_len)
math(EXPR byte_count "${hex_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT} at build time; do not edit.\n"
"#include <cstdint>\n\n"
"namespace resources {\n"
"extern const uint8_t ${SYMBOL}[];\n"
"extern const uint32_t ${SYMBOL}Length;\n"
"const uint8_t ${SYMBOL}[] = {\n    ${bytes}\n};\n"
"const uint32_t ${SYMBOL}Length = ${byte_count};\n"
"}  // namespace resources\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
