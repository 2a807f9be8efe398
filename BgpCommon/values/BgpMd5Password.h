// The secret of a session's TCP MD5 signature (RFC 2385).
#pragma once

#include <Kiv/NboAttrLog/In.h>
#include <Kiv/Text.h>
#include <Scheme/Table.h>

#pragma GCC visibility push(default)
namespace Routing::Bgp {

/// A string of at most 80 bytes. A character stream shows a mask in its place; its text form and its encoding
/// hold the password itself.
class BgpMd5Password : public Kiv::String {
 public:
  static constexpr std::size_t maxBytes = 80;
  static Kiv::KivType const _kivType;
  static Kiv::Scheme::Table const kivTable;

  BgpMd5Password() = default;
  explicit BgpMd5Password(Kiv::String text) : String(std::move(text)) { kivCheck(); }

  /// The parser and the decoder refuse what is too long, as the constructor does.
  BgpMd5Password(Kiv::TextIterator& it, Kiv::TextIterator const& limit)
      : BgpMd5Password(Kiv::parseValue<Kiv::String>(it, limit)) {}
  BgpMd5Password(Kiv::NboAttrLog::In* in, Kiv::StreamBogon) : BgpMd5Password(in->nextString()) {}

  Kiv::String value() const { return *this; }
  void valueIs(Kiv::String text) { *this = BgpMd5Password(std::move(text)); }
  bool operator!() const { return empty(); }

  /// Raises `Kiv::RangeException` if it is too long.
  void kivCheck() const;
};

inline Kiv::String valueToStrep(BgpMd5Password const& password) { return Kiv::valueToStrep(password.value()); }
std::ostream& operator<<(std::ostream& stream, BgpMd5Password const& password);

}  // namespace Routing::Bgp
#pragma GCC visibility pop
