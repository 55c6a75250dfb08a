#pragma once
// An enumeration whose members' names are written once, for the stored descriptions:
//
//   KORINTA_ENUM(TDockPosition, int, dpTop, dpBottom, dpLeft, dpRight);
//
// declares `enum TDockPosition : int { dpTop, … }` and `EnumNames(TDockPosition{})`, the names
// in the order of the values ({"dpTop", "dpBottom", …}). The members take no initialisers: a
// member's value is its place in the list. Up to 64 members.
#include <span>

#define KORINTA_ENUM(Name, Underlying, ...)                                                \
  enum Name : Underlying { __VA_ARGS__ };                                                  \
  inline std::span<const char* const> EnumNames(Name) {                                    \
    static constexpr const char* Names[] = {KORINTA_ENUM_NAMES(__VA_ARGS__)};              \
    return Names;                                                                          \
  }                                                                                        \
  static_assert(true, "")

// "a", "b", … for a, b, …: one step per member, expanded through enough rescans.
#define KORINTA_ENUM_NAMES(...) __VA_OPT__(KORINTA_ENUM_EXPAND(KORINTA_ENUM_NAME(__VA_ARGS__)))
#define KORINTA_ENUM_NAME(First, ...) #First __VA_OPT__(, KORINTA_ENUM_AGAIN KORINTA_ENUM_PARENS(__VA_ARGS__))
#define KORINTA_ENUM_AGAIN() KORINTA_ENUM_NAME
#define KORINTA_ENUM_PARENS ()
#define KORINTA_ENUM_EXPAND(...) KORINTA_ENUM_EXPAND3(KORINTA_ENUM_EXPAND3(KORINTA_ENUM_EXPAND3(KORINTA_ENUM_EXPAND3(__VA_ARGS__))))
#define KORINTA_ENUM_EXPAND3(...) KORINTA_ENUM_EXPAND2(KORINTA_ENUM_EXPAND2(KORINTA_ENUM_EXPAND2(KORINTA_ENUM_EXPAND2(__VA_ARGS__))))
#define KORINTA_ENUM_EXPAND2(...) KORINTA_ENUM_EXPAND1(KORINTA_ENUM_EXPAND1(KORINTA_ENUM_EXPAND1(KORINTA_ENUM_EXPAND1(__VA_ARGS__))))
#define KORINTA_ENUM_EXPAND1(...) __VA_ARGS__
