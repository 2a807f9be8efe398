// Type descriptors and their registry. A descriptor is constant data that tells a program without compiled
// knowledge of a type how to make, read, change and observe its objects.
//
//   Kiv::KivType const* type = Kiv::typeNode("Routing::Bgp::PeerConfig");
//   for (Kiv::KivAttr const& row : type->rows()) std::cout << row.id << ' ' << row.name << '\n';
#pragma once

#include <Kiv/NboAttrLog/Flags.h>
#include <Kiv/Ptr.h>
#include <Kiv/String.h>

#include <boost/container/container_fwd.hpp>
#include <span>

/// Defines a type's name in the section that holds nothing but type names.
#define KIV_TYPE_NAME(variable, ...) [[gnu::section(".kiv.type")]] constinit char const variable[] = #__VA_ARGS__

#pragma GCC visibility push(default)
namespace Kiv {

class Dir;
class Entity;
class GenericIf;
class GenericNotifiee;
struct AttributeOp;
struct IteratorVTable;
struct ValueOps;

namespace NboAttrLog {
class In;
class Out;
}  // namespace NboAttrLog

using Generic = Ptr<GenericIf const>;
using GenericArgs = boost::container::small_vector<Generic, 8>;

/// One argument of a constructor or a function. A list of them ends with a pair of nulls.
struct KivArg {
  char const* name = nullptr;
  char const* type = nullptr;
};

/// The flag word of each kind of row.
namespace AttrFlags {
inline constexpr U32 value = 0xb80003ff;
inline constexpr U32 valueCollection = 0xb80103ff;
inline constexpr U32 requestCollection = 0xbc0103ff;
inline constexpr U32 childCollection = 0xb9210300;
inline constexpr U32 childQueue = 0xb9230300;
inline constexpr U32 child = 0xb92003ff;
inline constexpr U32 reference = 0xb82003ff;
inline constexpr U32 constructorArgument = 0x580002ff;
inline constexpr U32 field = 0x380002ff;
inline constexpr U32 wrappedValue = 0x380000ff;
inline constexpr U32 fieldCollection = 0x380102ff;
inline constexpr U32 constant = 0x500800ff;
inline constexpr U32 enumerator = 0x508000ff;
inline constexpr U32 derived = 0x100000ff;
inline constexpr U32 derivedSettable = 0x300000ff;
inline constexpr U32 function = 0x101000ff;
inline constexpr U32 staticFunction = 0x101800ff;
inline constexpr U32 entityFunction = 0x103000ff;
inline constexpr U32 name = 0x180002ff;
inline constexpr U32 parent = 0x382002ff;
inline constexpr U32 entityByName = 0x102100ff;
}  // namespace AttrFlags

/// The flag word of each kind of type.
namespace TypeFlags {
inline constexpr U32 record = 0x0081ffff;
inline constexpr U32 plainValue = 0x0081ff00;  ///< Its text form is that of the one value it wraps.
inline constexpr U32 enumeration = 0x0011ffff;
inline constexpr U32 entity = 0x0082ffff;
inline constexpr U32 requestDirectory = 0x008205ff;
inline constexpr U32 object = 0x0000ffff;
}  // namespace TypeFlags

/// An attribute of a type, or an enumerator of an enumeration, whose number is then the `id`.
struct KivAttr {
  char const* name = nullptr;
  AttributeId id = 0;
  KivType const* owner = nullptr;
  KivType const* valueType = nullptr;  ///< Of the value, the members or the result; null for no result.
  KivType const* keyType = nullptr;
  char const* keyField = nullptr;  ///< The member's own field that holds its key, if one does.
  KivArg const* args = nullptr;    ///< Of a function, or of the children's constructor.
  U32 flags = 0;

  constexpr bool isStreamed() const { return flags & 0x80000000; }
  constexpr bool isSettable() const { return flags & 0x20000000; }
  constexpr bool instantiates() const { return flags & 0x01000000; }
  constexpr bool isFunction() const { return flags & 0x00100000; }
  constexpr bool isCollection() const { return flags & 0x00010000; }
};

/// An entry point that a type does not offer is null. Their `flag` is kept in the generic object made.
struct KivType {
  char const* name = nullptr;
  U32 size = 0;
  KivType const* base = nullptr;
  KivAttr const* attrs = nullptr;
  U32 attrCount = 0;
  KivArg const* ctorArgs = nullptr;
  U32 flags = 0;

  Ptr<Entity> (*newEntityForDir)(Name const& name, Dir* dir) = nullptr;
  Ptr<Entity> (*newEntityForAttrLog)(Ptr<NboAttrLog::In> const& in, Kiv_BitSet flags, unsigned n) = nullptr;
  void (*childAttrLogIs)(KivType const* type, char const* attrName, Ptr<PtrInterface> const& child,
                         Ptr<NboAttrLog::Out> const& out) = nullptr;

  /// Wraps a copy of a value (the default for null), or an object itself (nothing for null).
  Generic (*fromPointer)(KivType const* type, void const* address, bool flag) = nullptr;
  Generic (*genericIfFromCtorArgs)(KivType const* type, GenericArgs const& args, bool flag) = nullptr;
  Generic (*fromText)(KivType const* type, String const& text, bool flag) = nullptr;

  /// Sets `*notHandled` for an attribute that a base type serves; see `AttributeOp` for `key` and `value`.
  Generic (*genericIfAttributeOp)(void* object, bool flag, AttributeOp const& op, void* key, void* value,
                                  bool* notHandled) = nullptr;
  void* (*genericIfIterator)(void* object, KivAttr const* attr, IteratorVTable const** table) = nullptr;
  void* (*genericIfIteratorKey)(void* object, KivAttr const* attr, void* key,
                                IteratorVTable const** table) = nullptr;
  Ptr<PtrInterface::NotifieeConst> (*genericIfNotifiee)(GenericNotifiee* notifiee) = nullptr;

  ValueOps const* valueOps = nullptr;

  std::span<KivAttr const> rows() const { return {attrs, attrCount}; }

  /// The row of that name or id, or null.
  KivAttr const* attr(std::string_view attrName) const;
  KivAttr const* attr(AttributeId id) const;

  /// Whether this is `other` or derives from it.
  bool isA(KivType const& other) const;

  /// Whether its instances have identity and are held by handles, unlike values.
  bool isObject() const { return !(flags & 0x00010000); }
};

/// Registers a type for the rest of the process's life. The first descriptor of a name stays.
void typeNodeIs(KivType const* type);

/// The descriptor of a qualified name, or null.
KivType const* typeNode(std::string_view name);

/// All types, in the order of their registration.
std::span<KivType const* const> typeNodes();

/// The descriptors of the types that cannot carry their own.
template <class T>
struct Builtin {
  static KivType const _kivType;
};
template <>
KivType const Builtin<bool>::_kivType;
template <>
KivType const Builtin<U8>::_kivType;
template <>
KivType const Builtin<U32>::_kivType;
template <>
KivType const Builtin<S32>::_kivType;
template <>
KivType const Builtin<U64>::_kivType;
template <>
KivType const Builtin<float>::_kivType;
template <>
KivType const Builtin<double>::_kivType;
template <>
KivType const Builtin<String>::_kivType;

/// The descriptor of a C++ type; for a handle, that of its object.
template <class T>
constexpr KivType const* typeOf() {
  if constexpr (std::is_void_v<T>) {
    return nullptr;
  } else if constexpr (isPtr<T>) {
    return &T::element_type::_kivType;
  } else if constexpr (std::is_enum_v<T>) {
    return kivTypeOf(T{});
  } else if constexpr (requires { T::_kivType; }) {
    return &T::_kivType;
  } else {
    return &Builtin<T>::_kivType;
  }
}

/// Registers the types in the order given.
template <class... Types>
void registerTypes() {
  (typeNodeIs(typeOf<Types>()), ...);
}

}  // namespace Kiv
#pragma GCC visibility pop
