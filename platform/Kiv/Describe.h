// Builds the descriptor of a value type or an object type from what the C++ type offers. For the source
// file that defines the descriptor:
//
//   constinit Kiv::KivType const IpAddr::_kivType = Kiv::describeValue<IpAddr>("Wirl::IpAddr");
#pragma once

#include <Kiv/GenericIf.h>
#include <Kiv/Hash.h>
#include <Kiv/NboAttrLog/In.h>
#include <Kiv/NboAttrLog/Out.h>

#include <new>

namespace Kiv {

template <class T>
T const& rawAs(void const* raw) {
  return *static_cast<T const*>(raw);
}

/// The operations that every raw value has, without text form and encoding.
template <class T>
constexpr ValueOps storageOps() {
  static_assert(sizeof(T) <= Value::capacity);
  ValueOps ops{};
  ops.construct = [](void* at, void const* original) { new (at) T(original ? rawAs<T>(original) : T()); };
  ops.assign = [](void* value, void const* original) { *static_cast<T*>(value) = rawAs<T>(original); };
  ops.equal = [](void const* a, void const* b) { return rawAs<T>(a) == rawAs<T>(b); };
  if constexpr (!std::is_trivially_destructible_v<T>) {
    ops.destroy = [](void* value) { static_cast<T*>(value)->~T(); };
  }
  return ops;
}

template <class T>
inline constexpr ValueOps valueOpsOf = [] {
  ValueOps ops = storageOps<T>();
  ops.parse = [](void* at, TextIterator& it, TextIterator const& end) { new (at) T(parseValue<T>(it, end)); };
  ops.text = [](void const* value) -> String { return valueToStrep(rawAs<T>(value)); };
  ops.decode = [](void* at, NboAttrLog::In& in) { new (at) T(in.next<T>()); };
  ops.encode = [](NboAttrLog::Out& out, void const* value) { out << rawAs<T>(value); };
  if constexpr (std::totally_ordered<T>) {
    ops.less = [](void const* a, void const* b) { return rawAs<T>(a) < rawAs<T>(b); };
  }
  if constexpr (requires(T value) { hashOf(value); }) {
    ops.hash = [](void const* value) { return hashOf(rawAs<T>(value)); };
  }
  if constexpr (SelfChecking<T>) {
    ops.check = [](KivType const&, void const* value) { rawAs<T>(value).kivCheck(); };
  }
  if constexpr (std::is_integral_v<T> && sizeof(T) <= sizeof(U32)) ops.plainSize = sizeof(T);
  return ops;
}();

template <class T>
constexpr KivType describeValue(char const* name, KivType const* base = nullptr) {
  using Wrapper = GenericIfImpl::GenericIfValue<T>;
  return {
      .name = name,
      .size = sizeof(T),
      .base = base,
      .flags = TypeFlags::plainValue,
      .fromPointer = [](KivType const* type, void const* value, bool flag) -> Generic {
        return allocate<Wrapper>(type, value ? rawAs<T>(value) : T(), flag);
      },
      .fromText = [](KivType const* type, String const& text, bool flag) -> Generic {
        return allocate<Wrapper>(type, strepToValue<T>(text), flag);
      },
      .valueOps = &valueOpsOf<T>,
  };
}

#pragma GCC visibility push(default)
namespace GenericIfImpl {

/// The entries that all object types share.
struct GenericIfPtrInterface {
  static Generic FromPtrInterface(KivType const* type, void const* object, bool flag);

  /// An object has identity, which no text can give it: only "None", the missing object, is accepted.
  static Generic FromStrRep(KivType const* type, String const& text, bool flag);

  /// On the attribute log a handle is the entity id that its target has on that connection.
  static ValueOps const handleOps;
};

}  // namespace GenericIfImpl
#pragma GCC visibility pop

template <class T>
constexpr KivType describeObject(char const* name, KivType const* base) {
  using Shared = GenericIfImpl::GenericIfPtrInterface;
  return {
      .name = name,
      .size = sizeof(T),
      .base = base,
      .flags = TypeFlags::object,
      .fromPointer = Shared::FromPtrInterface,
      .fromText = Shared::FromStrRep,
      .valueOps = &Shared::handleOps,
  };
}

}  // namespace Kiv
