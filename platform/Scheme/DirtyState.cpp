/*
 * Sets which streamed attributes start out owed, and keeps the marked keys of all collections in
 * one ordered map. `Place` searches that map without building a `Value`, and its null key finds
 * where a row's entries begin. `bitsOf` draws on the owed bits alone, so marked keys do not show
 * in it.
 */
#include <Scheme/DirtyState.h>

#include <algorithm>

namespace Kiv::Scheme {

DirtyState::DirtyState(AttributeId start, Table const& table) : table_(table) {
  auto const firstOwed = std::ranges::partition_point(
      table.streamed, [&](U16 index) { return U32(table.rows[index].id()) < U32(start); });
  auto const owedCount = std::size_t(table.streamed.end() - firstOwed);
  // Makes `owedCount` ones, then moves them up to the last streamed positions: with five streamed
  // and two owed, bits 3 and 4. With none owed, the first shift clears them all.
  owed_ = ~Bits() >> (owed_.size() - owedCount) << (table.streamed.size() - owedCount);
}

bool DirtyState::InOrder::operator()(Place a, Place b) const {
  if (a.row != b.row) return a.row < b.row;
  if (!a.key || !b.key) return b.key;
  if (a.rank != b.rank) return a.rank < b.rank;
  return a.row->members->compare(a.key, b.key) < 0;
}

void DirtyState::dirtyKeyIs(Row const& row, void const* key, bool flag) {
  keys_.insert_or_assign(DirtyKey{&row, row.members->rank(key), Value(*row.attr.keyType, key)}, flag);
}

bool DirtyState::eraseKey(Row const& row, void const* key) {
  auto const found = keys_.find(Place{&row, row.members->rank(key), key});
  // A key stored with a false flag is removed too, but gives false like a missing one.
  return found != keys_.end() && keys_.extract(found).mapped();
}

Value const* DirtyState::firstDirtyKey(Row const& row) const {
  auto const first = keys_.lower_bound(Place{&row, 0, nullptr});
  // The search may land on a later row's key, hence the test of the row.
  return first != keys_.end() && first->first.row == &row ? &first->first.key : nullptr;
}

DirtyState::Bits DirtyState::bitsOf(Table const& level, unsigned firstBit) const {
  Bits bits;
  for (Row const& row : level.rows) {
    if (row.attr.isStreamed() && !row.inherited) bits[firstBit++] = owes(row) != row.isCollection();
  }
  return bits;
}

}  // namespace Kiv::Scheme
