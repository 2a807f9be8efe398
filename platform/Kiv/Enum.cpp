#include <Kiv/Enum.h>

#include <algorithm>
#include <cctype>

namespace Kiv {

template <class Number>
Number EnumType<Number>::instance(Number number, KivType const* type) {
  if (!type->attr(AttributeId(number))) {
    throwRangeException(std::string(type->name) + " has no enumerator " + std::to_string(number));
  }
  return number;
}

template <class Number>
Number EnumType<Number>::instance(std::string_view name, KivType const* type) {
  KivAttr const* const row = type->attr(name);
  if (!row) throwRangeException(std::string(type->name) + " has no enumerator of that name");
  return Number(row->id);
}

template <class Number>
String EnumType<Number>::stringValue(Number number, KivType const* type) {
  KivAttr const* const row = type->attr(AttributeId(number));
  return row ? row->name : valueToStrep(number);
}

template <class Number>
Number EnumType<Number>::sequenceToValue(TextIterator& it, TextIterator const& end, KivType const* type) {
  if (it != end && std::isdigit(U8(*it))) return parseValue<Number>(it, end);
  TextIterator const nameEnd = std::find_if_not(it, end, [](U8 c) { return std::isalnum(c) || c == '_'; });
  return instance(std::string_view(std::exchange(it, nameEnd), nameEnd), type);
}

template struct EnumType<unsigned>;

}  // namespace Kiv
