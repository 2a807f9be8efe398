// The untyped core of every collection: one balanced tree of counted members, compiled once.
//
// A member caches a number, its rank, and the tree is sorted by (rank, key). For a hashed collection the rank
// is the bit-reversed hash; for an ordered one it is the leading part of the key. So a lookup compares
// integers nearly all the way, and a key alone always tells where a walk goes on. `Map` is the typed face.
#pragma once

#include <Kiv/Ptr.h>

#pragma GCC visibility push(default)
namespace Kiv {

struct TreeLinks {
  std::uintptr_t parentAndColour = 0;
  TreeLinks* left = nullptr;
  TreeLinks* right = nullptr;
};

/// What a collection holds: an entry with a key and a value, or a child entity itself.
class Member : public PtrInterface, private TreeLinks {
 public:
  bool isInCollection() const { return parentAndColour != 0; }

 private:
  friend class Tree;

  U64 rank_ = 0;
};

/// How the members of one type of collection are keyed and sorted.
struct MemberTraits {
  U64 (*rank)(void const* key);
  int (*compare)(void const* a, void const* b);  ///< A total order, asked for keys of equal rank.
  void const* (*key)(Member const& member);
  void const* (*value)(Member const& member);  ///< Null for children.
};

class Tree;

/// A position in a collection that survives any change, the end of the collection included. It holds its
/// member, and after that member's removal goes on at the first greater one.
class Cursor {
 public:
  Cursor() = default;

  Member* member() const { return member_.get(); }
  void const* rawKey() const { return traits_->key(*member_); }
  explicit operator bool() const { return bool(member_); }
  void advance();

 private:
  friend class Collection;

  Cursor(Handle tree, MemberTraits const& traits, Member* member)
      : tree_(std::move(tree)), traits_(&traits), member_(member) {}

  Handle tree_;
  MemberTraits const* traits_ = nullptr;
  Ptr<Member> member_;
};

/// One pointer, and nothing allocated until the first insertion.
class Collection {
 public:
  Collection() = default;
  Collection(Collection const&) = delete;
  Collection& operator=(Collection const&) = delete;
  ~Collection() {
    if (tree_) releaseMembers();
  }

  U32 size() const;
  bool empty() const { return size() == 0; }

  /// Moves with every insertion and removal, but not when a member's value changes.
  U32 stamp() const;

  Member* find(MemberTraits const& traits, void const* key) const;
  Cursor first(MemberTraits const& traits) const;

  /// At the member of `key`, or else at the first greater one.
  Cursor from(MemberTraits const& traits, void const* key) const;

  /// Whether `cursor` stands on a member that is still in this collection.
  bool holds(Cursor const& cursor) const {
    return cursor && cursor.tree_ == tree_ && cursor.member()->isInCollection();
  }

 protected:
  /// Returns the member of the same key that was displaced, if any.
  Ptr<Member> insert(MemberTraits const& traits, Member& member);
  void erase(Member& member);

 private:
  Tree* tree() const;
  void releaseMembers();

  Handle tree_;
};

}  // namespace Kiv
#pragma GCC visibility pop
