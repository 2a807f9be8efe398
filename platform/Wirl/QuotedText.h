// The text form of a network value is its display form in quotes.
#pragma once

#include <Kiv/Text.h>

#include <concepts>

namespace Wirl {

/// A value of this namespace that is displayed as its `stringValue()`.
template <class T>
concept Displayed = requires(T value) {
  { value.stringValue() } -> std::same_as<Kiv::String>;
};

template <Displayed T>
Kiv::String valueToStrep(T const& value) {
  return Kiv::valueToStrep(value.stringValue());
}

template <Displayed T>
T sequenceToValue(Kiv::TextIterator& it, Kiv::TextIterator const& end, T*) {
  return T(Kiv::parseValue<Kiv::String>(it, end));
}

template <Displayed T>
std::ostream& operator<<(std::ostream& stream, T const& value) {
  return stream << value.stringValue();
}

}  // namespace Wirl
