/*
 * Turns records into text and bytes and back, and orders them, by walking the table's rows and
 * handling each field through its type's `ValueOps`. Writers and readers share the row order and
 * the helpers for labels, so what one produces the other expects. Reordering rows therefore
 * changes the text, the encoding and the sort order together.
 */
#include <Scheme/Record.h>

#include <algorithm>

namespace Kiv::Scheme {

namespace {

constexpr std::string_view closing = "})";

bool isField(Row const& row) { return row.kind == Kind::value; }

ValueOps const& opsOf(Row const& row) { return *row.attr.valueType->valueOps; }

bool hasLabels(Table const& table) { return std::ranges::count_if(table.rows, isField) > 1; }

std::string opening(Table const& table) { return std::string("Value('") + table.type->name + "', ** {"; }

std::string label(Row const& row, bool first) { return (first ? "'" : ", '") + std::string(row.attr.name) + "': "; }

// `field` gives a const address, so the cast is needed to write. The record itself must not be
// const.
void store(Row const& row, void* record, Value const& value) {
  opsOf(row).assign(const_cast<void*>(row.field(record)), value.raw());
}

}  // namespace

String recordText(Table const& table, void const* record) {
  bool const labelled = hasLabels(table);
  std::string text;
  for (Row const& row : table.rows) {
    if (!isField(row)) continue;
    // Empty text marks the first field, which works because a label is never empty.
    if (labelled) text += label(row, text.empty());
    text += opsOf(row).text(row.field(record)).view();
  }
  return labelled ? opening(table).append(text).append(closing) : text;
}

void parseRecord(Table const& table, void* record, TextIterator& it, TextIterator const& end) {
  bool const labelled = hasLabels(table);
  if (labelled) needString(it, end, opening(table));
  bool first = true;
  for (Row const& row : table.rows) {
    if (!isField(row)) continue;
    if (labelled) needString(it, end, label(row, std::exchange(first, false)));
    try {
      // The value is parsed in full before it is stored. If a later field fails, the earlier ones
      // have already been changed.
      store(row, record, Value(*row.attr.valueType, it, end));
    } catch (RangeException const& error) {
      rethrowFromDeserializeAttr(error, row.attr.name);
    }
  }
  if (labelled) needString(it, end, closing);
}

void encodeRecord(Table const& table, void const* record, NboAttrLog::Out& out) {
  for (Row const& row : table.rows) {
    // No count or id goes out between fields, so the decoder depends on the same rows in the same
    // order.
    if (isField(row)) opsOf(row).encode(out, row.field(record));
  }
}

void decodeRecord(Table const& table, void* record, NboAttrLog::In& in) {
  for (Row const& row : table.rows) {
    if (isField(row)) store(row, record, Value(*row.attr.valueType, in));
  }
}

bool fieldsLess(Table const& table, void const* a, void const* b) {
  for (Row const& row : table.rows) {
    // The first field that has an order and differs decides. Records that differ just in fields
    // without an order come out as neither less than the other.
    if (!isField(row) || !opsOf(row).less || opsOf(row).equal(row.field(a), row.field(b))) continue;
    return opsOf(row).less(row.field(a), row.field(b));
  }
  return false;
}

}  // namespace Kiv::Scheme
