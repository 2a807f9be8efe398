// The text parser of every type. An input is the type's place in the registry, in one byte, and then the text.
#include <Kiv/GenericIf.h>
#include <Kiv/NboAttrLog/In.h>
#include <support/Wire.h>

#include "Fuzz.h"

namespace {

using namespace Fuzz;
using Kiv::Generic;
namespace Log = Kiv::NboAttrLog;

/// NaN equals nothing, so it is recognised by its text.
bool same(Generic const& a, Generic const& b) {
  return a->strRep() == b->strRep() && (a->equals(*b) || !a->equals(*a));
}

Generic throughTheLog(Generic const& value) {
  Kiv::KivType const& type = *value->type();
  auto const out = Kiv::allocate<Log::Out>();
  out->nextHeaderIs({});
  type.valueOps->encode(*out, value->raw(type));
  out->commit();

  std::string body = Support::unframed(out->unsent()).at(0).body;
  Log::In in(body);
  Kiv::Value const decoded(type, in);
  require(in.remaining() == 0, "a decoder reads all that the encoder wrote");
  return Kiv::GenericIfImpl::wrap(type, decoded.raw());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size == 0) return 0;
  Kiv::KivType const& type = *Kiv::typeNodes()[data[0] % Kiv::typeNodes().size()];
  std::string_view const text(reinterpret_cast<char const*>(data) + 1, size - 1);

  // In place, since a string's closing NUL would hide a read of one byte too many.
  mayRefuse<Kiv::RangeException>([&] {
    Kiv::TextIterator it = text.data();
    Kiv::Value const leading(type, it, text.data() + text.size());
  });

  Generic value;
  mayRefuse<Kiv::RangeException>([&] { value = type.fromText(&type, text, false); });
  if (!value) return 0;
  require(same(value, type.fromText(&type, value->strRep(), false)),
          "a value's text form reads back as that value");
  require(same(value, throughTheLog(value)), "a value's encoding reads back as that value");
  return 0;
}
