// Value records. A record lists its rows once; equality, text form, parser, encoding and descriptor follow, and a
// `kivCheck()` where a field has one.
//
//   struct Timer {
//     KIV_RECORD(Timer);
//     KIV_ARG(2, seconds, U32);                 // a field that the constructor takes
//     KIV_FIELD(3, jitter, bool, true);         // any other field, with its default unless that is zero
//     KIV_CONSTANT(4, limit, U32, 3600);
//     explicit Timer(U32 s) : seconds(s) {}
//   };
//
// Ids run from 2 without gaps, and an argument's type is spelled as the registry knows it. One source file
// says `KIV_DEFINE_RECORD(Namespace, Timer)`; see <Scheme/DescribeRecord.h>.
//
// The text form is "Value('Namespace::Timer', ** {'seconds': 5, 'jitter': True})"; with one field it is that
// field's own, and without any it is empty. The encoding is that of the fields, one after the other.
#pragma once

#include <Kiv/NboAttrLog/Out.h>
#include <Kiv/Text.h>
#include <Scheme/Rows.h>

#include <tuple>

#pragma GCC visibility push(default)
namespace Kiv::Scheme {

template <AttributeId>
struct Id {};

String recordText(Table const& table, void const* record);
void parseRecord(Table const& table, void* record, TextIterator& it, TextIterator const& end);
void encodeRecord(Table const& table, void const* record, NboAttrLog::Out& out);
void decodeRecord(Table const& table, void* record, NboAttrLog::In& in);

/// Compares field by field, passing over those without an order.
bool fieldsLess(Table const& table, void const* a, void const* b);

inline constexpr AttributeId firstRecordId = 2;

/// What `collect(Id<id>)` gives for each of the record's ids, joined into one tuple.
template <class T, AttributeId id = firstRecordId>
constexpr auto collectRows(auto collect) {
  if constexpr (requires { T::kivRow(Id<id>()); }) {
    return std::tuple_cat(collect(Id<id>()), collectRows<T, id + 1>(collect));
  } else {
    return std::tuple();
  }
}

/// The members that the record's fields stand for, in the order of the encoding.
template <class T>
constexpr auto fieldMembers() {
  return collectRows<T>([](auto id) {
    if constexpr (requires { T::kivField(id); }) {
      return std::tuple(T::kivField(id));
    } else {
      return std::tuple();
    }
  });
}

/// Whether a field of record `T` checks itself.
template <class T>
inline constexpr bool checksFields = std::apply(
    [](auto... field) {
      return (SelfChecking<std::remove_cvref_t<decltype(std::declval<T const&>().*field)>> || ...);
    },
    fieldMembers<T>());

/// Checks each field in the order of the encoding, so that the first refusal is the decoder's.
template <class T>
void checkFields(T const& record) {
  std::apply([&](auto... field) { (checkValue(record.*field), ...); }, fieldMembers<T>());
}

}  // namespace Kiv::Scheme
#pragma GCC visibility pop

#define KIV_RECORD(Record)                                                                                  \
  using KivSelf = Record;                                                                                   \
  static Kiv::KivType const _kivType;                                                                       \
  static Kiv::Scheme::Table const kivTable;                                                                 \
  Record() = default;                                                                                       \
  Record(Kiv::TextIterator& it, Kiv::TextIterator const& limit) {                                           \
    Kiv::Scheme::parseRecord(kivTable, this, it, limit);                                                    \
  }                                                                                                         \
  Record(Kiv::NboAttrLog::In* in, Kiv::StreamBogon) { Kiv::Scheme::decodeRecord(kivTable, this, *in); }     \
  bool operator!() const { return *this == Record(); }                                                      \
  bool kivFieldsLess(Record const& other) const { return Kiv::Scheme::fieldsLess(kivTable, this, &other); } \
  template <class R = KivSelf>                                                                              \
  requires Kiv::Scheme::checksFields<R>                                                                     \
  void kivCheck() const { Kiv::Scheme::checkFields(static_cast<R const&>(*this)); }                         \
  bool operator==(Record const&) const = default

/// The free functions of a record; follows its definition.
#define KIV_RECORD_FUNCTIONS(Record)                                                        \
  inline Kiv::String valueToStrep(Record const& value) {                                    \
    return Kiv::Scheme::recordText(Record::kivTable, &value);                               \
  }                                                                                         \
  inline Kiv::NboAttrLog::Out& operator<<(Kiv::NboAttrLog::Out& out, Record const& value) { \
    return Kiv::Scheme::encodeRecord(Record::kivTable, &value, out), out;                   \
  }                                                                                         \
  inline std::ostream& operator<<(std::ostream& stream, Record const& value) {              \
    return stream << valueToStrep(value);                                                   \
  }                                                                                         \
  static_assert(sizeof(Record) <= Kiv::Value::capacity)

// A template, so that only the source file that defines the descriptor pays for a row.
#define KIV_ROW(id, ...)                                          \
  template <class R = KivSelf>                                    \
  static constexpr Kiv::Scheme::Row kivRow(Kiv::Scheme::Id<id>) { \
    return Kiv::Scheme::__VA_ARGS__;                              \
  }

// The member that a field's row stands for.
#define KIV_FIELD_MEMBER(id, name)                      \
  template <class R = KivSelf>                          \
  static constexpr auto kivField(Kiv::Scheme::Id<id>) { \
    return &R::name;                                    \
  }

#define KIV_ARG(id, name, Type)                                                                                   \
  KIV_ROW(id, argumentRow<R, &R::name>(id, #name))                                                                \
  KIV_FIELD_MEMBER(id, name)                                                                                      \
  static constexpr auto kivArgument(Kiv::Scheme::Id<id>) { return std::pair(#Type, std::type_identity<Type>()); } \
  Type name {}

#define KIV_FIELD(id, name, Type, ...)          \
  KIV_ROW(id, fieldRow<R, &R::name>(id, #name)) \
  KIV_FIELD_MEMBER(id, name)                    \
  Type name { __VA_ARGS__ }

#define KIV_CONSTANT(id, name, Type, ...)          \
  static Type name() { return Type{__VA_ARGS__}; } \
  KIV_DERIVED(id, name)

// Rows for member functions that the record declares itself: a getter, a getter with its setter `nameIs`, and
// a function with its argument list, if it takes any.
#define KIV_DERIVED(id, name) KIV_ROW(id, computedRow<R, &R::name>(id, #name)) static_assert(id >= 2)
#define KIV_PROPERTY(id, name) KIV_ROW(id, propertyRow<R, &R::name, &R::name##Is>(id, #name)) static_assert(id >= 2)
#define KIV_FUNCTION(id, name, ...) \
  KIV_ROW(id, functionRow<R, &R::name>(id, #name __VA_OPT__(, ) __VA_ARGS__)) static_assert(id >= 2)
