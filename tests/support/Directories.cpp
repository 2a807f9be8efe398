/*
 * Turns the records sent on a wire into short lines that tests can compare, with the form chosen
 * by record id.
 */
#include <support/Directories.h>

#include <array>

namespace Support {

namespace {

std::string lineOf(Record record) {
  namespace LogAttr = Kiv::NboAttrLog::LogAttr;
  Kiv::NboAttrLog::In in(record.body);
  switch (record.id()) {
    case membersId: return '+' + in.nextString().stdString();
    case -membersId: return '-' + in.nextString().stdString();
    case LogAttr::orphan: return "orphan";
    case LogAttr::syncMode: return std::array{"unsynced", "synced", "resyncing"}.at(in.nextU32());
    // The S32 is read only to get to the byte behind it; `at` throws if that byte exceeds 2.
    case LogAttr::transactionMarker: in.nextS32(); return std::array{"begin", "abort", "end"}.at(in.nextU8());
    default: return std::to_string(record.id());
  }
}

}  // namespace

Lines told(Wire& wire) {
  Lines lines;
  for (Record const& record : wire.sent()) lines.push_back(lineOf(record));
  return lines;
}

}  // namespace Support
