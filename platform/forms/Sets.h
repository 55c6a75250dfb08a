/*
 * Stores a set of enumeration members as a 64-bit mask in which member n is bit n, so {e0, e2} is
 * 0b101 = 5. Every operation is a single bitwise step and can run in constant expressions. << and
 * >> add and remove a member in place, while +, - and * give union, difference and intersection.
 * Bits and FromBits expose the raw mask for code that builds sets from stored names.
 */
#pragma once
// Sets of enumeration members (at most 64 members, numbered from 0).
#include <cstdint>
#include <initializer_list>

template <class E>
class TSet {
 public:
  using Element = E;

  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> Items) {
    for (E e : Items) FBits |= Bit(e);
  }

  constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }

  constexpr TSet& operator<<(E e) {
    FBits |= Bit(e);
    return *this;
  }
  constexpr TSet& operator>>(E e) {
    FBits &= ~Bit(e);
    return *this;
  }
  constexpr TSet operator+(TSet o) const { return FromBits(FBits | o.FBits); }
  constexpr TSet operator-(TSet o) const { return FromBits(FBits & ~o.FBits); }
  constexpr TSet operator*(TSet o) const { return FromBits(FBits & o.FBits); }
  constexpr TSet operator+(E e) const { return FromBits(FBits | Bit(e)); }
  constexpr TSet operator-(E e) const { return FromBits(FBits & ~Bit(e)); }
  constexpr TSet& operator+=(TSet o) { return *this = *this + o; }
  constexpr TSet& operator-=(TSet o) { return *this = *this - o; }
  friend constexpr bool operator==(const TSet&, const TSet&) = default;

  constexpr std::uint64_t Bits() const { return FBits; }
  static constexpr TSet FromBits(std::uint64_t Bits) {
    TSet s;
    s.FBits = Bits;
    return s;
  }

 private:
  static constexpr std::uint64_t Bit(E e) { return std::uint64_t{1} << static_cast<unsigned>(e); }
  std::uint64_t FBits = 0;
};
