// The records that the settings of a neighbor are made of.
#pragma once

#include <BgpCommon/values/Enums.h>
#include <Scheme/Record.h>
#include <Wirl/AutonomousSystem.h>

#pragma GCC visibility push(default)
namespace Routing::Bgp {

/// The LOCAL_PREF path attribute; the higher one wins.
struct LocalPref {
  KIV_RECORD(LocalPref);
  KIV_ARG(2, value, U32);

  LocalPref(U32 number) : value(number) {}
  auto operator<=>(LocalPref const&) const = default;
};
KIV_RECORD_FUNCTIONS(LocalPref);

/// The MULTI_EXIT_DISC path attribute; the lower one wins.
struct MED {
  KIV_RECORD(MED);
  KIV_ARG(2, value, U32);

  MED(U32 number) : value(number) {}
  auto operator<=>(MED const&) const = default;
};
KIV_RECORD_FUNCTIONS(MED);

/// The AS number shown to one peer in place of the real one, which `fallback` also accepts.
struct LocalAs {
  KIV_RECORD(LocalAs);
  KIV_ARG(2, asn, Wirl::AutonomousSystem);
  KIV_ARG(3, fallback, bool);

  LocalAs(Wirl::AutonomousSystem asn_, bool fallback_) : asn(asn_), fallback(fallback_) {}
};
KIV_RECORD_FUNCTIONS(LocalAs);

/// What becomes of private AS numbers in the paths sent to a peer.
struct RemovePrivateAs {
  KIV_RECORD(RemovePrivateAs);
  KIV_ARG(2, removePrivateAs, bool);
  KIV_ARG(3, always, bool);
  KIV_ARG(4, replaceAs, bool);
  KIV_FUNCTION(5, toStrep);

  RemovePrivateAs(bool removePrivateAs_, bool always_, bool replaceAs_)
      : removePrivateAs(removePrivateAs_), always(always_), replaceAs(replaceAs_) {}
  Kiv::String toStrep() const;
};
KIV_RECORD_FUNCTIONS(RemovePrivateAs);

/// How many routes a peer may send, and what happens beyond that.
struct MaxRoutesConfig {
  KIV_RECORD(MaxRoutesConfig);
  KIV_ARG(2, maxRoutes, U32);
  KIV_ARG(3, maxRoutesThreshold, U32);
  KIV_ARG(4, maxRoutesRestart, U32);
  KIV_ARG(5, maxRoutesWarningOnly, bool);

  MaxRoutesConfig(U32 routes, U32 threshold, U32 restart, bool warningOnly)
      : maxRoutes(routes),
        maxRoutesThreshold(threshold),
        maxRoutesRestart(restart),
        maxRoutesWarningOnly(warningOnly) {}
};
KIV_RECORD_FUNCTIONS(MaxRoutesConfig);

/// Which additional paths (RFC 7911) are sent for one application.
struct AddPathSendConfig {
  KIV_RECORD(AddPathSendConfig);
  KIV_ARG(2, app, Routing::Bgp::AddPathAppType);
  KIV_FIELD(3, enable, bool);
  KIV_FIELD(4, pathLimit, U32);
  KIV_FIELD(5, matchMap, Kiv::String);

  explicit AddPathSendConfig(AddPathAppType app_) : app(app_) {}

  /// Field by field, with `app` as a signed number.
  std::strong_ordering operator<=>(AddPathSendConfig const& other) const;
};
KIV_RECORD_FUNCTIONS(AddPathSendConfig);

}  // namespace Routing::Bgp
#pragma GCC visibility pop
