// Derives, at compile time, all that follows from a type's list of rows: stream positions, the index by id and
// the descriptor's attribute table.
#pragma once

#include <Kiv/Describe.h>
#include <Scheme/Reflection.h>

#include <algorithm>
#include <array>

namespace Kiv::Scheme {

template <std::size_t size>
constexpr U16 countRows(std::array<Row, size> const& rows, bool (*matches)(Row const&)) {
  return U16(std::count_if(rows.begin(), rows.end(), matches));
}

/// `List::rows` is an array of rows. A later row overrides an earlier one of the same id.
template <class T, class List>
class Tabulated {
  static constexpr AttributeId firstId = std::ranges::min(List::rows, {}, &Row::id).id();
  static constexpr AttributeId lastId = std::ranges::max(List::rows, {}, &Row::id).id();

  static constexpr auto byId = [] {
    std::array<U16, lastId - firstId + 1> index;
    index.fill(Table::noRow);
    for (U16 i = 0; i < List::rows.size(); ++i) index[List::rows[i].id() - firstId] = i;
    return index;
  }();

 public:
  static constexpr auto rows = [] {
    auto all = List::rows;
    U16 position = 0;
    for (U16 i = 0; i < all.size(); ++i) {
      if (byId[all[i].id() - firstId] != i) all[i].listed = false;
      if (all[i].attr.isStreamed()) all[i].position = position++;
    }
    return all;
  }();

 private:
  static constexpr auto streamed = [] {
    std::array<U16, countRows(rows, [](Row const& row) { return row.attr.isStreamed(); })> index{};
    for (U16 i = 0; i < rows.size(); ++i) {
      if (rows[i].attr.isStreamed()) index[rows[i].position] = i;
    }
    return index;
  }();
  static_assert(streamed.size() <= Table::maxStreamed);

  static constexpr auto attrs = [] {
    std::array<KivAttr, countRows(rows, [](Row const& row) { return row.listed; })> listed{};
    auto next = listed.begin();
    for (Row const& row : rows) {
      if (row.listed) *next++ = row.attr;
    }
    return listed;
  }();

 public:
  static constexpr Table table(std::span<Argument const> constructorArgs = {}) {
    return {&T::_kivType, rows, constructorArgs, streamed, byId, firstId};
  }

  /// Adds the rows, and the entries that serve them, to a descriptor.
  static constexpr KivType describe(KivType type) {
    type.attrs = attrs.data();
    type.attrCount = attrs.size();
    type.genericIfAttributeOp = [](void* object, bool flag, AttributeOp const& op, void* key, void* value,
                                   bool* notHandled) {
      return attributeOp(T::kivTable, object, flag, op, key, value, notHandled);
    };
    if (countRows(rows, [](Row const& row) { return row.isCollection(); }) == 0) return type;

    type.genericIfIterator = [](void* object, KivAttr const* attr, IteratorVTable const** operations) {
      return newIterator(T::kivTable, object, attr, nullptr, operations);
    };
    type.genericIfIteratorKey = [](void* object, KivAttr const* attr, void* key,
                                   IteratorVTable const** operations) {
      return newIterator(T::kivTable, object, attr, key, operations);
    };
    return type;
  }
};

}  // namespace Kiv::Scheme
