#pragma once
// Byte strings as the programs store, send and show them: Shift-JIS (code page 932).
// Lengths, positions and cuts count bytes.
#include <string>

using AnsiString = std::string;
using Byte = unsigned char;
using Word = unsigned short;
