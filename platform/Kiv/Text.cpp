/*
 * Writes values as text and parses them back. Each parser takes its position by reference and
 * moves it past what it read, so that calls can be chained over one text; a mismatch raises
 * `RangeException`. Strings stand between single quotes with escapes, while numbers use the
 * locale-independent `to_chars` and `from_chars`.
 */
#include <Kiv/Text.h>

#include <charconv>

namespace Kiv {

namespace {

constexpr char quote = '\'';
constexpr char hexDigits[] = "0123456789abcdef";

// Moves `it` only on a match, so a caller can try one piece after another, as the bool parser
// does.
bool skip(TextIterator& it, TextIterator end, std::string_view piece) {
  if (!std::string_view(it, end).starts_with(piece)) return false;
  it += piece.size();
  return true;
}

/// What follows a backslash.
char parseEscape(TextIterator& it, TextIterator end) {
  if (it != end && (*it == quote || *it == '\\')) return *it++;
  U8 byte = 0;
  // `from_chars` stops at the first character that is no hex digit, so comparing its end with `it
  // + 2` demands two digits: "x0a" gives 10, "x0g" is refused.
  if (!skip(it, end, "x") || end - it < 2 || std::from_chars(it, it + 2, byte, 16).ptr != it + 2) {
    throwRangeException("bad escape in a string");
  }
  it += 2;
  return char(byte);
}

}  // namespace

String valueToStrep(String const& text) {
  std::string quoted(1, quote);
  for (char const c : text) {
    // The unsigned byte matters: as a signed char, 0xc3 would be negative and count as a control
    // character. Bytes from 0x80 up pass unchanged, which keeps UTF-8 readable.
    if (U8 const byte = U8(c); byte < ' ' || byte == 0x7f) {
      quoted += {'\\', 'x', hexDigits[byte >> 4], hexDigits[byte & 0xf]};
      continue;
    }
    if (c == quote || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted += quote;
}

template <Number T>
String valueToStrep(T value) {
  char digits[32];
  return std::string_view(digits, std::to_chars(digits, std::end(digits), value).ptr);
}

bool sequenceToValue(TextIterator& it, TextIterator const& end, bool*) {
  if (skip(it, end, "True")) return true;
  if (skip(it, end, "False")) return false;
  throwRangeException("expected True or False");
}

String sequenceToValue(TextIterator& it, TextIterator const& end, String*) {
  needString(it, end, {&quote, 1});
  std::string text;
  while (it != end) {
    char const c = *it++;
    if (c == quote) return text;
    // An escaped quote is consumed here, so it never reaches the test above that ends the string.
    text += c == '\\' ? parseEscape(it, end) : c;
  }
  throwRangeException("unterminated string");
}

template <Number T>
T sequenceToValue(TextIterator& it, TextIterator const& end, T*) {
  T value{};
  auto const [rest, error] = std::from_chars(it, end, value);
  if (error == std::errc::result_out_of_range) throwRangeException("number out of range");
  if (error != std::errc()) throwRangeException("expected a number");
  // The position moves only once the number has been accepted.
  it = rest;
  return value;
}

// The template bodies are visible only in this source, so a number type used elsewhere needs its
// instantiation here to link.
#define INSTANTIATE(T)                \
  template String valueToStrep<T>(T); \
  template T sequenceToValue<T>(TextIterator&, TextIterator const&, T*)
INSTANTIATE(U8);
INSTANTIATE(U32);
INSTANTIATE(S32);
INSTANTIATE(U64);
INSTANTIATE(float);
INSTANTIATE(double);

void needString(TextIterator& it, TextIterator const& end, std::string_view piece) {
  if (!skip(it, end, piece)) throwRangeException("expected \"" + std::string(piece) + '"');
}

void strepToValueEnd(String const& text, TextIterator const& it) {
  if (it != text.end()) throwRangeException("text left over at offset " + std::to_string(it - text.begin()));
}

void rethrowFromDeserializeAttr(RangeException const& error, std::string_view field) {
  throwRangeException("bad value for '" + std::string(field) + "': " + error.what());
}

}  // namespace Kiv
