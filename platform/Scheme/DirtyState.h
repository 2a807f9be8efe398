// The flow-out state of any entity: one bit per streamed attribute, and the dirty keys of its collections.
// It never holds a value, so its size does not grow with the number of changes.
#pragma once

#include <Kiv/NboAttrLog/FlowOut.h>
#include <Scheme/Table.h>

#include <bitset>
#include <map>

#pragma GCC visibility push(default)
namespace Kiv::Scheme {

class DirtyState : public NboAttrLog::FlowOut {
 public:
  using Bits = std::bitset<Table::maxStreamed + 1>;

  /// Owes the attributes from `start` on, compared as unsigned numbers.
  DirtyState(AttributeId start, Table const& table);

  bool hasDirtyAttributes() const override {
    return FlowOut::hasDirtyAttributes() || owed_.any() || !keys_.empty();
  }

  /// A single value is owed while it is dirty; a collection until its walk has ended.
  bool owes(Row const& row) const { return owed_[row.position]; }
  void owesIs(Row const& row, bool owed) { owed_[row.position] = owed; }

  void dirtyKeyIs(Row const& row, void const* key, bool flag = true);

  /// Returns the key's flag, or false if it was not marked.
  bool dirtyKeyDel(Row const& row, void const* key) { return !keys_.empty() && eraseKey(row, key); }

  /// The first marked key in the collection's own order, or null.
  Value const* firstDirtyKey(Row const& row) const;

  /// The attributes that `level`'s type itself declares, from `firstBit` up. A bit is set for a dirty value,
  /// and for a collection that has synced.
  Bits bitsOf(Table const& level, unsigned firstBit) const;

 protected:
  Row const& row(AttributeId id) const { return *table_.row(id); }

 private:
  /// Sorts by attribute, then as the collection does. Without a key it stands before all of the attribute's.
  struct Place {
    Row const* row;
    U64 rank;
    void const* key;
  };

  struct DirtyKey {
    Row const* row;
    U64 rank;
    Value key;

    operator Place() const { return {row, rank, key.raw()}; }
  };

  struct InOrder {
    using is_transparent = void;
    bool operator()(Place a, Place b) const;
  };

  bool eraseKey(Row const& row, void const* key);

  Table const& table_;
  Bits owed_;
  std::map<DirtyKey, bool, InOrder> keys_;
};

}  // namespace Kiv::Scheme
#pragma GCC visibility pop
