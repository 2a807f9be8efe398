// The typed collections that entities hold. An entity hands them out to read and walk:
//
//   for (auto const& [prefix, network] : config->networkList()) ...
//   for (auto const& [key, neighbor] : config->neighborConfig()) neighbor->shutdownIs(true);
//
// The collection may change during a walk; see `Cursor`.
#pragma once

#include <Kiv/Collection.h>
#include <Kiv/Hash.h>

#include <iterator>

#pragma GCC visibility push(default)
namespace Kiv {

namespace Scheme {
template <class Owner, class Map>
class Members;
}

enum class Order {
  ordered,  ///< By ascending key.
  hashed,   ///< By ascending bit-reversed hash, then by key.
};

/// A member that holds its key beside its value.
template <class K, class V>
class Entry : public Member {
 public:
  KIV_TRACK_ALLOCATIONS

  Entry(K key, V value) : key_(std::move(key)), value_(std::move(value)) {}

  K const& kivKey() const { return key_; }
  V const& value() const { return value_; }

 private:
  /// Only the owner's setter changes a value, which checks it and tells the reactors.
  template <class Owner, class Map>
  friend class Scheme::Members;
  void valueIs(V const& value) { value_ = value; }

  K const key_;
  V value_;
};

/// A member whose value carries the key in one of its fields.
template <class K, class V, K V::*field>
class KeyedEntry : public Member {
 public:
  KIV_TRACK_ALLOCATIONS

  KeyedEntry(K const&, V value) : value_(std::move(value)) {}

  K const& kivKey() const { return value_.*field; }
  V const& value() const { return value_; }

 private:
  /// As `Entry::valueIs`; the owner's setter gives only a value with the same key.
  template <class Owner, class Map>
  friend class Scheme::Members;
  void valueIs(V const& value) { value_ = value; }

  V value_;
};

/// An order in which only equal keys tie. A key whose `<` ignores some fields is then sorted by those.
template <class K>
int compareKeys(K const& a, K const& b) {
  if (a == b) return 0;
  if constexpr (requires { a.kivFieldsLess(b); }) {
    if (!(a < b) && !(b < a)) return a.kivFieldsLess(b) ? -1 : 1;
  }
  return a < b ? -1 : 1;
}

/// A key of an ordered collection may offer `kivRank()`: a number that never falls as the key rises.
template <Order order, class K>
U64 rankOf(K const& key) {
  if constexpr (order == Order::hashed) {
    return bitReverse(hashOf(key));
  } else if constexpr (std::is_unsigned_v<K>) {
    return key;
  } else {
    return key.kivRank();
  }
}

/// `M` is the member class. In a collection of children it is the child's class, and so is `V`.
template <class M, class K, class V, Order order>
class Map : public Collection {
 public:
  static constexpr bool holdsChildren = std::is_same_v<M, V>;

  using MemberType = M;
  using Key = K;

  /// What a lookup gives: a copy of the value, or a handle to the child.
  using Result = std::conditional_t<holdsChildren, Ptr<M>, V>;

  static constexpr MemberTraits traits = {
      .rank = [](void const* key) { return rankOf<order>(*static_cast<K const*>(key)); },
      .compare = [](void const* a,
                    void const* b) { return compareKeys(*static_cast<K const*>(a), *static_cast<K const*>(b)); },
      .key = [](Member const& member) -> void const* { return &static_cast<M const&>(member).kivKey(); },
      .value = []([[maybe_unused]] Member const& member) -> void const* {
        if constexpr (holdsChildren) {
          return nullptr;
        } else {
          return &static_cast<M const&>(member).value();
        }
      },
  };

  /// The default value, or no child, for a missing member.
  static Result resultOf(M* member) {
    if constexpr (holdsChildren) {
      return member;
    } else {
      return member ? member->value() : V();
    }
  }

  class Iterator : public Cursor {
   public:
    using difference_type = std::ptrdiff_t;
    using value_type = std::pair<K, Result>;

    Iterator() = default;
    explicit Iterator(Cursor cursor) : Cursor(std::move(cursor)) {}

    M* member() const { return static_cast<M*>(Cursor::member()); }
    K const& key() const { return member()->kivKey(); }
    Result value() const { return resultOf(member()); }

    value_type operator*() const { return {key(), value()}; }
    Iterator& operator++() {
      advance();
      return *this;
    }
    void operator++(int) { advance(); }
    bool operator==(std::default_sentinel_t) const { return !member(); }
  };

  Iterator begin() const { return Iterator(first(traits)); }
  std::default_sentinel_t end() const { return {}; }

  /// At the member of `key`, or else at the first one behind its place.
  Iterator from(K const& key) const { return Iterator(Collection::from(traits, &key)); }

  M* find(K const& key) const { return static_cast<M*>(Collection::find(traits, &key)); }
  Result operator[](K const& key) const { return resultOf(find(key)); }

  /// Returns the member of the same key that was displaced, if any.
  Ptr<M> insert(M& member) { return static_cast<M*>(Collection::insert(traits, member).get()); }
  using Collection::erase;
};

template <class M, class K, class V>
using RbTreeMap = Map<M, K, V, Order::ordered>;
template <class M, class K, class V>
using HashMap = Map<M, K, V, Order::hashed>;

}  // namespace Kiv
#pragma GCC visibility pop
