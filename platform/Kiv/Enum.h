// Enumerations, stated once. In the header, then in one source file:
//
//   KIV_ENUM(Colour, red, green, ultraviolet = 400);
//   KIV_DEFINE_ENUM(Paint, Colour);  // inside namespace Paint; needs <Kiv/DescribeEnum.h>
//
// An enumeration holds any 32-bit number, since a newer peer may know more enumerators. A number without a
// name is written in decimal.
#pragma once

#include <Kiv/Text.h>
#include <Kiv/Type.h>

#pragma GCC visibility push(default)
namespace Kiv {

/// Instantiated for `unsigned` alone.
template <class Number>
struct EnumType {
  /// The enumerator of that number or name; raises `RangeException` when there is none.
  static Number instance(Number number, KivType const* type);
  static Number instance(std::string_view name, KivType const* type);

  static String stringValue(Number number, KivType const* type);
  static Number sequenceToValue(TextIterator& it, TextIterator const& end, KivType const* type);
};
extern template struct EnumType<unsigned>;

}  // namespace Kiv
#pragma GCC visibility pop

#define KIV_ENUM(Enum, ...)                                                                   \
  enum class Enum : Kiv::U32 { __VA_ARGS__ };                                                 \
  extern Kiv::KivType const _kivType_##Enum;                                                  \
  constexpr Kiv::KivType const* kivTypeOf(Enum) { return &_kivType_##Enum; }                  \
  constexpr std::string_view kivEnumerators(Enum) { return #__VA_ARGS__; }                    \
  inline Enum Enum##Instance(unsigned number) {                                               \
    return Enum(Kiv::EnumType<unsigned>::instance(number, &_kivType_##Enum));                 \
  }                                                                                           \
  inline Enum Enum##Instance(Kiv::String const& name) {                                       \
    return Enum(Kiv::EnumType<unsigned>::instance(name.view(), &_kivType_##Enum));            \
  }                                                                                           \
  inline Kiv::String stringValue(Enum value) {                                                \
    return Kiv::EnumType<unsigned>::stringValue(unsigned(value), &_kivType_##Enum);           \
  }                                                                                           \
  inline Kiv::String valueToStrep(Enum const& value) { return stringValue(value); }           \
  inline Enum sequenceToValue(Kiv::TextIterator& it, Kiv::TextIterator const& limit, Enum*) { \
    return Enum(Kiv::EnumType<unsigned>::sequenceToValue(it, limit, &_kivType_##Enum));       \
  }                                                                                           \
  inline std::ostream& operator<<(std::ostream& stream, Enum const& value) {                  \
    return stream << stringValue(value);                                                      \
  }                                                                                           \
  static_assert(sizeof(Enum) == 4)
