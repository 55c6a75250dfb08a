#pragma once
// Little-endian fields appended to a byte string or vector (BMP and icon files, region data).
#include <cstdint>

// Appends the low 16 bits of V, low byte first.
template <class Bytes>
void PutLE16(Bytes& Out, std::uint32_t V) {
  using Byte = typename Bytes::value_type;
  Out.push_back(static_cast<Byte>(V & 0xFF));
  Out.push_back(static_cast<Byte>((V >> 8) & 0xFF));
}

// Appends V, low byte first.
template <class Bytes>
void PutLE32(Bytes& Out, std::uint32_t V) {
  PutLE16(Out, V & 0xFFFF);
  PutLE16(Out, V >> 16);
}
