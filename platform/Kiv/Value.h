// Values whose type is known only by its descriptor. Behaviour is written once per value type, as its
// `ValueOps`; code that serves every attribute works through those.
#pragma once

#include <Kiv/Text.h>
#include <Kiv/Type.h>

#pragma GCC visibility push(default)
namespace Kiv {

/// The operations on a raw value: a `T` for a value type, a `Handle` for an object type.
struct ValueOps {
  // These three build a value in uninitialised storage.
  void (*construct)(void* at, void const* original);  ///< A copy, or the default value for null.
  void (*parse)(void* at, TextIterator& it, TextIterator const& end);
  void (*decode)(void* at, NboAttrLog::In& in);

  void (*destroy)(void* value);  ///< Null when there is nothing to do.
  void (*assign)(void* value, void const* original);
  bool (*equal)(void const* a, void const* b);
  bool (*less)(void const* a, void const* b);  ///< Null without an order.
  U32 (*hash)(void const* value);              ///< Null without a hash.
  String (*text)(void const* value);
  void (*encode)(NboAttrLog::Out& out, void const* value);

  /// Raises unless a decoded value may be stored in an attribute of `type`. Null when every one may.
  void (*check)(KivType const& type, void const* value);

  /// The bytes of a plain bool or integer on the attribute log; 0 for every other type.
  U8 plainSize;
};

/// A value type whose constructors check their values, and whose values can still be made past them (through a
/// base class, say), checks one again in `kivCheck()`: it raises `RangeException` with the message of its decoder.
/// A record does so when one of its fields does.
template <class T>
concept SelfChecking = requires(T const& value) {
  value.kivCheck();
};

/// Raises as a receiver's decoder would if `value` is one that no receiver takes. Nothing, for most types.
template <class T>
void checkValue([[maybe_unused]] T const& value) {
  if constexpr (SelfChecking<T>) value.kivCheck();
}

/// One value of any type, held in place.
class Value {
 public:
  static constexpr std::size_t capacity = 64;

  /// A copy of the raw value, or the type's default.
  explicit Value(KivType const& type, void const* original = nullptr) : ops_(*type.valueOps) {
    ops_.construct(storage_, original);
  }
  Value(KivType const& type, NboAttrLog::In& in) : ops_(*type.valueOps) { ops_.decode(storage_, in); }
  Value(KivType const& type, TextIterator& it, TextIterator const& end) : ops_(*type.valueOps) {
    ops_.parse(storage_, it, end);
  }
  Value(Value const& other) : ops_(other.ops_) { ops_.construct(storage_, other.storage_); }
  Value& operator=(Value const&) = delete;
  ~Value() {
    if (ops_.destroy) ops_.destroy(storage_);
  }

  void const* raw() const { return storage_; }

 private:
  ValueOps const& ops_;
  alignas(8) std::byte storage_[capacity];
};

}  // namespace Kiv
#pragma GCC visibility pop
