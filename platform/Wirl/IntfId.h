// A network interface: a kind and a number, or none, which is what the empty name makes.
//
//   Wirl::IntfId source("Loopback0");  // also "Lo0"; the kernel calls it "lo0"
#pragma once

#include <Kiv/Hash.h>
#include <Kiv/NboAttrLog/Out.h>
#include <Wirl/QuotedText.h>

#pragma GCC visibility push(default)
namespace Wirl {

class IntfId {
 public:
  static Kiv::KivType const _kivType;

  IntfId() = default;

  /// From a full or a short name; raises `Kiv::RangeException` for any other text but the empty one.
  explicit IntfId(Kiv::String const& name);
  IntfId(Kiv::NboAttrLog::In* in, Kiv::StreamBogon);

  Kiv::String stringValue() const;
  Kiv::String shortName() const;
  Kiv::String kernelName() const;
  Kiv::U32 hash() const { return Kiv::wangHash(word_); }

  /// By kind, then by number.
  auto operator<=>(IntfId const&) const = default;

  friend Kiv::NboAttrLog::Out& operator<<(Kiv::NboAttrLog::Out& out, IntfId id) { return out << id.word_; }

 private:
  Kiv::U32 word_ = 0;  ///< The kind, from 1, in the top byte, and the number below it.
};

/// The interface of a full or a short name. The empty text names none, and raises like any other such text.
IntfId stringToQuvIntf(Kiv::String const& name);

/// The kernel's name for the interface of a name.
Kiv::String quvIntfToKernelIntf(Kiv::String const& name);

}  // namespace Wirl
#pragma GCC visibility pop
