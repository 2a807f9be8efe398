// The constant table that drives reflection, the stream engine and a record's text form and encoding.
// A row is a descriptor row together with the few functions that reach the attribute in an object.
#pragma once

#include <Kiv/Collection.h>
#include <Kiv/Type.h>

namespace Kiv::Scheme {

struct Table;

enum class Kind : U8 {
  framework,  ///< One of the five attributes of `Entity`, which serves them.
  computed,   ///< A constant or a derived value.
  function,
  value,
  text,    ///< A string, which travels in chunks.
  values,  ///< A collection of values.
  children,
  child,
};

struct Row {
  KivAttr attr;
  Kind kind = Kind::framework;
  bool inherited = false;  ///< Declared by a base type, which also serves it.
  bool listed = true;      ///< Part of the descriptor.
  bool trigger = false;    ///< A flag that is always sent as false, and refused when it arrives as true.

  /// The rank among the streamed attributes, from 0.
  U16 position = 0;

  /// The stored value, `Handle` or `Collection`.
  void const* (*field)(void const* object) = nullptr;

  /// Computes the value, calls the function or makes the child, from raw arguments.
  Generic (*call)(void* object, void const* const* args, bool flag) = nullptr;

  /// Null for an attribute that cannot be set. `key` is read only for a member that does not carry it.
  void (*set)(void* object, void const* key, void const* value) = nullptr;
  void (*remove)(void* object, void const* key) = nullptr;

  MemberTraits const* members = nullptr;
  void const* (*keyInValue)(void const* value) = nullptr;
  Table const* childTable = nullptr;

  constexpr AttributeId id() const { return attr.id; }
  constexpr bool isCollection() const { return kind == Kind::values || kind == Kind::children; }
  constexpr bool holdsChildren() const { return kind == Kind::children || kind == Kind::child; }

  Collection const& collection(void const* object) const { return *static_cast<Collection const*>(field(object)); }
};

/// A stored constructor argument.
struct Argument {
  KivType const* type;
  void const* (*field)(void const* object);
};

/// A descriptor's list of constructor arguments, with room for the closing nulls.
struct ArgumentNames {
  KivArg list[8];
};

struct Table {
  static constexpr U16 noRow = 0xffff;

  /// The most streamed attributes that a flow-out state has bits for.
  static constexpr std::size_t maxStreamed = 255;

  KivType const* type;
  std::span<Row const> rows;
  std::span<Argument const> constructorArgs;

  /// Indices into `rows`: of the streamed attributes, by position, and of every id from `firstId` on.
  std::span<U16 const> streamed;
  std::span<U16 const> byId;
  AttributeId firstId;

  /// Null for an id that the table lacks.
  Row const* row(AttributeId id) const {
    U32 const offset = U32(id) - U32(firstId);
    return offset < byId.size() && byId[offset] != noRow ? &rows[byId[offset]] : nullptr;
  }

  Row const* streamedRow(AttributeId id) const {
    Row const* const found = row(id);
    return found && found->attr.isStreamed() ? found : nullptr;
  }

  Row const& atPosition(std::size_t position) const { return rows[streamed[position]]; }
};

/// How a value is passed to a setter or a hook: small ones and strings by value.
template <class T>
using Param = std::conditional_t<sizeof(T) <= sizeof(U32) || std::is_base_of_v<String, T>, T, T const&>;

/// How a value of a schema type is kept: an object through a handle.
template <class T>
using Stored = std::conditional_t<std::is_base_of_v<PtrInterface, T>, Ptr<T>, T>;

/// The key of a single child that is made from nothing.
struct NoKey {};

}  // namespace Kiv::Scheme
