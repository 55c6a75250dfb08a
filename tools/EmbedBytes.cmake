# Turns a file's bytes into a C++ source that defines them as an array.
#   cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DNAME=<identifier> -P EmbedBytes.cmake
# The source defines  extern const unsigned char <NAME>[]  and  extern const std::size_t <NAME>Size.
foreach(var INPUT OUTPUT NAME)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "EmbedBytes.cmake needs -D${var}=...")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
# Sixteen bytes per line.
set(bytes "")
set(offset 0)
while(offset LESS digits)
  string(SUBSTRING "${hex}" ${offset} 32 chunk)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," chunk "${chunk}")
  string(APPEND bytes "${chunk}\n  ")
  math(EXPR offset "${offset} + 32")
endwhile()

set(text "// Generated from ${INPUT}; do not edit.\n")
string(APPEND text "#include <cstddef>\n\n")
string(APPEND text "extern const unsigned char ${NAME}[];\n")
string(APPEND text "extern const std::size_t ${NAME}Size;\n")
string(APPEND text "const unsigned char ${NAME}[] = {\n  ${bytes}0x00};\n")
string(APPEND text "const std::size_t ${NAME}Size = ${size};\n")

file(WRITE "${OUTPUT}" "${text}")
