// The text form of values: what `valueToStrep` writes, `parseValue` reads back.
//
//   True   100   0.5   inf   'it\'s'   peerIpv4   '10.0.0.0/8'
//
// A parser reads one value at `it`, leaves `it` right behind it, and raises `RangeException` otherwise.
#pragma once

#include <Kiv/Exception.h>
#include <Kiv/String.h>

#include <concepts>

#pragma GCC visibility push(default)
namespace Kiv {

using TextIterator = String::IteratorConst;

template <class T>
concept Number = std::same_as<T, U8> || std::same_as<T, U32> || std::same_as<T, S32> || std::same_as<T, U64> ||
    std::floating_point<T>;

String valueToStrep(String const& text);

/// A template, so that a pointer does not pass for a bool.
template <std::same_as<bool> Bool>
String valueToStrep(Bool value) {
  return value ? "True" : "False";
}

template <Number T>
[[gnu::visibility("default")]] String valueToStrep(T value);

// The last argument only selects the overload.
bool sequenceToValue(TextIterator& it, TextIterator const& end, bool*);
String sequenceToValue(TextIterator& it, TextIterator const& end, String*);
template <Number T>
[[gnu::visibility("default")]] T sequenceToValue(TextIterator& it, TextIterator const& end, T*);

/// Parses a value of any type: by its parsing constructor, else by its `sequenceToValue`.
template <class T>
T parseValue(TextIterator& it, TextIterator const& end) {
  if constexpr (std::is_constructible_v<T, TextIterator&, TextIterator const&>) {
    return T(it, end);
  } else {
    return T(sequenceToValue(it, end, static_cast<T*>(nullptr)));
  }
}

/// Requires the text to go on with `piece`, and steps over it.
void needString(TextIterator& it, TextIterator const& end, std::string_view piece);

/// Requires that a parse has used all of `text`.
void strepToValueEnd(String const& text, TextIterator const& it);

/// Raises a parser's error again, naming the field whose value it refused.
[[noreturn]] void rethrowFromDeserializeAttr(RangeException const& error, std::string_view field);

/// Parses a text that holds one value and nothing else.
template <class T>
T strepToValue(String const& text) {
  TextIterator it = text.begin();
  T value = parseValue<T>(it, text.end());
  strepToValueEnd(text, it);
  return value;
}

}  // namespace Kiv
#pragma GCC visibility pop
