// Immutable, shared text. A string is one pointer; copying shares the bytes and the empty string has none.
//
//   Kiv::String description = "uplink";
//   std::string_view bytes = description.view();
#pragma once

#include <Kiv/Counter.h>

#include <compare>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

#pragma GCC visibility push(default)
namespace Kiv {

struct KivType;

class String {
 public:
  /// A position in a text that is being parsed.
  using IteratorConst = char const*;

  static AllocTrackTypeInfo kivAllocTrackTypeInfo_;

  String() = default;
  String(std::string_view text) : data_(text.empty() ? nullptr : copy(text)) {}
  String(char const* text) : String(std::string_view(text)) {}
  String(std::string const& text) : String(std::string_view(text)) {}
  String(std::nullptr_t) = delete;
  String(String const& other) : data_(other.data_) {
    if (data_) data_->references.increment();
  }
  String(String&& other) noexcept : data_(std::exchange(other.data_, nullptr)) {}
  ~String() {
    if (data_ && data_->references.decrement() == 0) destroy(data_);
  }
  String& operator=(String other) noexcept {
    std::swap(data_, other.data_);
    return *this;
  }

  bool empty() const { return !data_; }
  std::size_t bytes() const { return data_ ? data_->length : 0; }

  /// The bytes, followed by a NUL.
  char const* charPtr() const { return data_ ? reinterpret_cast<char const*>(data_ + 1) : &noBytes; }
  std::string_view view() const { return {charPtr(), bytes()}; }
  std::string stdString() const { return std::string(view()); }
  IteratorConst begin() const { return charPtr(); }
  IteratorConst end() const { return charPtr() + bytes(); }

  U32 hash() const;

  friend bool operator==(String const& a, String const& b) { return a.data_ == b.data_ || a.view() == b.view(); }
  friend std::strong_ordering operator<=>(String const& a, String const& b) { return a.view() <=> b.view(); }

 private:
  /// The head of a block; the bytes follow it.
  struct Data {
    Counter<U32> references;
    U32 length;
  };

  /// One object, unlike a literal, so that the `begin` and `end` of an empty string agree.
  static char const noBytes;

  static Data* copy(std::string_view text);
  static void destroy(Data* data);

  Data* data_ = nullptr;
};

/// The name of an entity or of an attribute.
class Name : public String {
 public:
  static KivType const _kivType;

  using String::String;
  Name() = default;
  Name(String text) : String(std::move(text)) {}
};

/// Writes the characters as they are; `valueToStrep` quotes them.
std::ostream& operator<<(std::ostream& stream, String const& text);

}  // namespace Kiv
#pragma GCC visibility pop
