// Makes the `Row` of each kind of attribute from pointers to the members that implement it. `T` is the type
// whose table holds the row.
#pragma once

#include <Kiv/GenericIf.h>
#include <Scheme/Table.h>

namespace Kiv::Scheme {

/// The typed value behind a raw pointer.
template <class V>
decltype(auto) fromRaw([[maybe_unused]] void const* raw) {
  // A pointer type travels as a `Handle`, so the object is taken out of it and a new `V` is
  // returned by value.
  if constexpr (isPtr<V>) {
    return V(static_cast<typename V::element_type*>(static_cast<Handle const*>(raw)->object()));
  } else {
    // Returns a reference to the caller's storage, without a copy, so `raw` must stay valid while
    // the result is in use.
    return *static_cast<V const*>(raw);
  }
}

/// The same for an argument of a call, of which a child without a key has none.
template <class V>
decltype(auto) argumentAt([[maybe_unused]] void const* const* args, [[maybe_unused]] std::size_t index) {
  // Leaves `args` unread, so the array may be null when this is the sole parameter.
  if constexpr (std::is_same_v<V, NoKey>) {
    return NoKey();
  } else {
    return fromRaw<V>(args[index]);
  }
}

// Takes a pointer to a field or function apart at compile time, so that one template parameter is
// enough to find the value's type, the declaring class and the parameter types.
template <class Pointer>
struct Signature;

// Covers data members. The const is dropped so that `Result` names the plain stored type.
template <class R, class C>
struct Signature<R C::*> {
  using Result = std::remove_const_t<R>;
  using Class = C;
};

// Covers free and static functions. Their `Class` is void, which the code below tests to tell
// whether an object is needed.
template <class R, class... A>
struct Signature<R (*)(A...)> {
  using Result = R;
  using Class = void;

  /// Calls `function` with the raw arguments as the types it takes.
  template <class Function>
  static R apply(Function function, void const* const* args) {
    // Pairs each parameter with the slot of the same number: a function of `(String const&, U32)`
    // gets `fromRaw<String>(args[0])` and `fromRaw<U32>(args[1])`. The array must have a slot for
    // each parameter that is not `NoKey`, and nothing here checks its length.
    return [&]<std::size_t... i>(std::index_sequence<i...>) {
      return function(argumentAt<std::remove_cvref_t<A>>(args, i)...);
    }
    (std::index_sequence_for<A...>());
  }
};

// Inherits `apply`, which depends on the parameter types alone, and replaces the void `Class`.
template <class R, class C, class... A>
struct Signature<R (C::*)(A...)> : Signature<R (*)(A...)> {
  using Class = C;
};

template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (C::*)(A...)> {};

template <auto member>
using ResultOf = typename Signature<decltype(member)>::Result;

template <auto member>
using ClassOf = typename Signature<decltype(member)>::Class;

// Static functions ignore `object`. For a member function it must point to the class that declares
// the function, since a cast from `void*` makes no adjustment for a base at another offset.
template <auto function>
auto invoke([[maybe_unused]] void* object, void const* const* args) {
  auto const call = [&](auto const&... typed) {
    if constexpr (std::is_void_v<ClassOf<function>>) {
      return function(typed...);
    } else {
      return (static_cast<ClassOf<function>*>(object)->*function)(typed...);
    }
  };
  return Signature<decltype(function)>::apply(call, args);
}

// Gives functions of different signatures the one form that `Row::call` stores. A void function
// yields an empty `Generic`.
template <auto function>
Generic invokeAndWrap(void* object, void const* const* args, [[maybe_unused]] bool flag) {
  if constexpr (std::is_void_v<ResultOf<function>>) {
    invoke<function>(object, args);
    return nullptr;
  } else {
    return generic(invoke<function>(object, args), flag);
  }
}

// The field is fixed as a template argument, so each instance is a plain function whose pointer
// fits in a row.
template <auto field>
void const* addressOf(void const* object) {
  return &(static_cast<ClassOf<field> const*>(object)->*field);
}

template <auto setter>
void setValue(void* object, void const*, void const* value) {
  // The address of `value` serves as an array of one slot. The key is ignored, but the parameter
  // keeps the form shared with `setMember`.
  invoke<setter>(object, &value);
}

template <auto setter>
void setMember(void* object, void const* key, void const* value) {
  // The order must match the setter's parameters, key first.
  void const* const args[] = {key, value};
  invoke<setter>(object, args);
}

/// What all rows have. `member` tells the attribute's type, and which class declares it.
template <class T, auto member, class V = ResultOf<member>>
constexpr Row basicRow(Kind kind, AttributeId id, char const* name, U32 flags) {
  // A pointer to an inherited member names the base as its class: for `x` declared in `Base`,
  // `&Derived::x` is of type `Base::*`, so the row in `Derived`'s table is marked inherited.
  // Static functions carry no class, so they count as the type's own.
  return {
      .attr = {.name = name, .id = id, .owner = &T::_kivType, .valueType = typeOf<V>(), .flags = flags},
      .kind = kind,
      .inherited = !std::is_void_v<ClassOf<member>> && !std::is_same_v<ClassOf<member>, T>,
  };
}

/// A field that is fixed at construction.
template <class T, auto field>
constexpr Row argumentRow(AttributeId id, char const* name) {
  // With no `set`, a generic `set` is refused. The record's parser and decoder still fill the
  // field, as they write through its address.
  Row row = basicRow<T, field>(Kind::value, id, name, AttrFlags::constructorArgument);
  row.field = addressOf<field>;
  return row;
}

/// A public field of a record.
template <class T, auto field>
constexpr Row fieldRow(AttributeId id, char const* name) {
  Row row = basicRow<T, field>(Kind::value, id, name, AttrFlags::field);
  row.field = addressOf<field>;
  // Assigns directly, with no setter and no check. The lambda captures nothing, so it converts to
  // a plain function pointer.
  row.set = [](void* object, void const*, void const* value) {
    static_cast<T*>(object)->*field = fromRaw<ResultOf<field>>(value);
  };
  return row;
}

/// A stored value with a setter.
template <class T, auto field, auto setter>
constexpr Row valueRow(AttributeId id, char const* name, bool listed = true) {
  using V = ResultOf<field>;
  // Strings get a kind of their own here, whereas the rows for record fields use `Kind::value`
  // even for strings, as the record functions pass over other kinds.
  Row row = basicRow<T, field>(std::is_same_v<V, String> ? Kind::text : Kind::value, id, name,
                               isPtr<V> ? AttrFlags::reference : AttrFlags::value);
  row.listed = listed;
  row.field = addressOf<field>;
  // Generic writes go through the entity's own setter, not to the field, so whatever the setter
  // does applies to them as well.
  row.set = setValue<setter>;
  return row;
}

template <class T, auto field, auto setter>
constexpr Row triggerRow(AttributeId id, char const* name) {
  // Reads and writes like any other value; just the mark sets it apart.
  Row row = valueRow<T, field, setter>(id, name);
  row.trigger = true;
  return row;
}

/// A constant if `getter` is static, else a derived value.
template <class T, auto getter>
constexpr Row computedRow(AttributeId id, char const* name) {
  // There is no `field`, because nothing is stored: each generic read runs the getter through
  // `call`.
  Row row = basicRow<T, getter>(Kind::computed, id, name,
                                std::is_void_v<ClassOf<getter>> ? AttrFlags::constant : AttrFlags::derived);
  row.call = invokeAndWrap<getter>;
  return row;
}

template <class T, auto getter, auto setter>
constexpr Row propertyRow(AttributeId id, char const* name, U32 flags = AttrFlags::derivedSettable) {
  Row row = computedRow<T, getter>(id, name);
  // Replaces the constant or derived flag that `computedRow` chose.
  row.attr.flags = flags;
  row.set = setValue<setter>;
  return row;
}

template <class T, auto function>
constexpr Row functionRow(AttributeId id, char const* name, KivArg const* args = nullptr) {
  // Static is tested first, so a static function that returns a pointer still counts as static,
  // not as an entity function.
  U32 const flags = std::is_void_v<ClassOf<function>> ? AttrFlags::staticFunction
                    : isPtr<ResultOf<function>>       ? AttrFlags::entityFunction
                                                      : AttrFlags::function;
  Row row = basicRow<T, function>(Kind::function, id, name, flags);
  row.attr.args = args;
  row.call = invokeAndWrap<function>;
  return row;
}

/// Picks the removal by key out of a collection's two.
template <class Map, class C>
constexpr auto byKey(typename Map::Result (C::*remover)(Param<typename Map::Key>)) {
  // The parameter type does the work: given an overloaded remover, it matches just the one that
  // takes a key, which is then returned unchanged.
  return remover;
}

template <class T, auto field, auto remover>
constexpr Row collectionRow(Kind kind, AttributeId id, char const* name, U32 flags, char const* keyField) {
  using Map = ResultOf<field>;
  // The row's value type is what the collection gives for one member, not the collection itself.
  Row row = basicRow<T, field, typename Map::Result>(kind, id, name, flags);
  row.attr.keyType = typeOf<typename Map::Key>();
  row.attr.keyField = keyField;
  row.field = addressOf<field>;
  // The address of `key` forms the single argument slot, and what the remover returns is dropped.
  // A caller that wants the removed member must fetch it beforehand.
  row.remove = [](void* object, void const* key) { invoke<remover>(object, &key); };
  row.members = &Map::traits;
  return row;
}

/// A collection whose setter takes a key and a value.
template <class T, auto field, auto setter, auto remover>
constexpr Row mapRow(AttributeId id, char const* name, U32 flags) {
  Row row = collectionRow<T, field, remover>(Kind::values, id, name, flags, nullptr);
  row.set = setMember<setter>;
  return row;
}

/// A collection whose values carry their key in `keyField`.
template <class T, auto field, auto setter, auto remover, auto key>
constexpr Row keyedRow(AttributeId id, char const* name, char const* keyField) {
  // The setter gets the value alone, so a key passed beside it has no effect; `keyInValue` finds
  // the key inside the value.
  Row row = collectionRow<T, field, remover>(Kind::values, id, name, AttrFlags::valueCollection, keyField);
  row.keyInValue = addressOf<key>;
  row.set = setValue<setter>;
  return row;
}

template <class T, auto field, auto maker, auto remover>
constexpr Row childrenRow(AttributeId id, char const* name, U32 flags, char const* keyField) {
  using Child = typename ResultOf<field>::MemberType;
  // `set` stays empty on purpose of the dispatch: `attributeOp` then sends a generic `set` to
  // `call`, which runs the maker with arguments unwrapped by the child's constructor list.
  Row row = collectionRow<T, field, remover>(Kind::children, id, name, flags, keyField);
  row.attr.args = Child::kivCtorArgs.list;
  row.call = invokeAndWrap<maker>;
  row.childTable = &Child::kivTable;
  return row;
}

template <class T, class Key, auto field, auto maker, auto remover>
constexpr Row childRow(AttributeId id, char const* name) {
  using Child = typename ResultOf<field>::element_type;
  Row row = basicRow<T, field>(Kind::child, id, name, AttrFlags::child);
  // A child without a key leaves the argument list null.
  if constexpr (!std::is_same_v<Key, NoKey>) row.attr.args = Child::kivCtorArgs.list;
  row.field = addressOf<field>;
  row.call = invokeAndWrap<maker>;
  // The array is null, so the remover may take no parameter other than `NoKey`.
  row.remove = [](void* object, void const*) { invoke<remover>(object, nullptr); };
  row.childTable = &Child::kivTable;
  return row;
}

}  // namespace Kiv::Scheme
