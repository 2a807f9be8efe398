/*
 * Keeps members in a red-black tree by Boost's intrusive algorithms, with the links inside the
 * members, so that only the tree object itself is allocated. Lookups, insertions and cursors that
 * lost their member all go through `Tree::lowerBound`. A collection makes its tree at the first
 * insertion and shares it with its cursors. When the collection ends it empties the tree, so a
 * cursor left over finds nothing more and comes to its end.
 */
#include <Kiv/Collection.h>

#include <boost/intrusive/rbtree_algorithms.hpp>

namespace Kiv {

namespace {

struct LinkTraits {
  using node = TreeLinks;
  using node_ptr = TreeLinks*;
  using const_node_ptr = TreeLinks const*;
  using color = std::uintptr_t;

  // TreeLinks holds pointers and is aligned accordingly, so the lowest bit of a parent's address
  // is free for the colour. Both setters must keep the other half of the word.
  static constexpr std::uintptr_t colourBit = 1;

  static node_ptr get_parent(const_node_ptr n) { return node_ptr(n->parentAndColour & ~colourBit); }
  static void set_parent(node_ptr n, node_ptr p) { n->parentAndColour = std::uintptr_t(p) | get_color(n); }
  static node_ptr get_left(const_node_ptr n) { return n->left; }
  static void set_left(node_ptr n, node_ptr left) { n->left = left; }
  static node_ptr get_right(const_node_ptr n) { return n->right; }
  static void set_right(node_ptr n, node_ptr right) { n->right = right; }
  static color get_color(const_node_ptr n) { return n->parentAndColour & colourBit; }
  static void set_color(node_ptr n, color c) { n->parentAndColour = (n->parentAndColour & ~colourBit) | c; }
  static color black() { return 0; }
  static color red() { return colourBit; }
};

using Algorithms = boost::intrusive::rbtree_algorithms<LinkTraits>;

// Also the stamp of a collection without a tree, so that the first insertion moves it from 1 to 2.
constexpr U32 firstStamp = 1;

}  // namespace

/// Holds one reference to each member. Cursors share it with the collection, so they may outlive that.
class Tree : public PtrInterface {
 public:
  /// A key to look for.
  struct Probe {
    MemberTraits const& traits;
    void const* key;
    U64 rank;

    Probe(MemberTraits const& t, void const* k) : traits(t), key(k), rank(t.rank(k)) {}
    // Takes the cached rank, which spares hashing the key again. The key stays inside the member,
    // so the member must outlive the probe.
    Probe(MemberTraits const& t, Member const& member) : traits(t), key(t.key(member)), rank(member.rank_) {}

    int compare(Member const& member) const {
      if (rank != member.rank_) return rank < member.rank_ ? -1 : 1;
      return traits.compare(key, traits.key(member));
    }
  };

  Tree() { Algorithms::init_header(&header_); }

  U32 size = 0;
  U32 stamp = firstStamp;

  Member* first() { return memberAt(header_.left); }
  Member* next(Member& member) { return memberAt(Algorithms::next_node(&member)); }

  /// The first member that is not less than the probe, and whether it is equal.
  std::pair<Member*, bool> lowerBound(Probe const& probe) {
    // Keys often come in ascending order, as in a resend.
    if (size == 0 || probe.rank > memberAt(header_.right)->rank_) return {nullptr, false};
    Member* greater = nullptr;
    // The header's parent is the root. `greater` is the last member at which the walk turned left.
    // With ranks 10, 20 and 30 and 20 at the root, a probe of 15 turns left at 20 and right at 10,
    // and ends with 20.
    for (TreeLinks* links = LinkTraits::get_parent(&header_); links;) {
      auto* const member = static_cast<Member*>(links);
      int const order = probe.compare(*member);
      if (order == 0) return {member, true};
      if (order < 0) greater = member;
      links = order < 0 ? links->left : links->right;
    }
    return {greater, false};
  }

  // The member must not be in a tree yet, as it has only one set of links. It goes in just before
  // a member of equal key, which is then erased, so a replacement leaves the size as it was and
  // moves the stamp by two.
  Ptr<Member> insert(MemberTraits const& traits, Member& member) {
    Probe const probe(traits, traits.key(member));
    auto const [successor, equal] = lowerBound(probe);
    member.rank_ = probe.rank;
    member.referencesInc();
    ++size;
    ++stamp;
    if (successor) {
      Algorithms::insert_before(&header_, successor, &member);
    } else {
      Algorithms::push_back(&header_, &member);
    }
    if (!equal) return nullptr;
    // Taken before `erase`, which may drop the last other reference.
    Ptr<Member> displaced = successor;
    erase(*successor);
    return displaced;
  }

  void erase(Member& member) {
    Algorithms::erase(&header_, &member);
    // Empty links are what `isInCollection` tests; even the root has a nonzero parent, the header.
    static_cast<TreeLinks&>(member) = {};
    --size;
    ++stamp;
    // Comes last, since it may destroy the member.
    member.referencesDec();
  }

 private:
  // The header stands for the end: the algorithms return it after the last member, and an empty
  // tree's header points to itself.
  Member* memberAt(TreeLinks* links) { return links == &header_ ? nullptr : static_cast<Member*>(links); }

  TreeLinks header_;
};

void Cursor::advance() {
  if (!member_) return;
  auto& tree = *static_cast<Tree*>(tree_.object());
  if (member_->isInCollection()) {
    member_ = tree.next(*member_);
    return;
  }
  // The held member still has its rank and key. If 20 was removed from 10, 20, 30, the search
  // itself gives 30; if another member now has the key 20, that one is stepped over.
  auto const [member, sameKey] = tree.lowerBound({*traits_, *member_});
  member_ = sameKey ? tree.next(*member) : member;
}

Tree* Collection::tree() const { return static_cast<Tree*>(tree_.object()); }

U32 Collection::size() const { return tree_ ? tree()->size : 0; }

U32 Collection::stamp() const { return tree_ ? tree()->stamp : firstStamp; }

Member* Collection::find(MemberTraits const& traits, void const* key) const {
  if (!tree_) return nullptr;
  auto const [member, equal] = tree()->lowerBound({traits, key});
  return equal ? member : nullptr;
}

Cursor Collection::first(MemberTraits const& traits) const {
  return tree_ ? Cursor(tree_, traits, tree()->first()) : Cursor();
}

Cursor Collection::from(MemberTraits const& traits, void const* key) const {
  return tree_ ? Cursor(tree_, traits, tree()->lowerBound({traits, key}).first) : Cursor();
}

Ptr<Member> Collection::insert(MemberTraits const& traits, Member& member) {
  if (!tree_) tree_ = allocate<Tree>();
  return tree()->insert(traits, member);
}

void Collection::erase(Member& member) { tree()->erase(member); }

// Asks for the first member anew each time, so it keeps no position that a release could make
// stale.
void Collection::releaseMembers() {
  while (Member* const member = tree()->first()) erase(*member);
}

}  // namespace Kiv
