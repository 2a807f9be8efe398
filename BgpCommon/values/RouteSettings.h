// The records that say which routes an instance originates, and how it installs them.
#pragma once

#include <BgpCommon/values/Enums.h>
#include <Routing/RoutePreference.h>
#include <Routing/RouteProto.h>
#include <Scheme/Record.h>
#include <Wirl/IpGenPrefix.h>

#pragma GCC visibility push(default)
namespace Routing::Bgp {

/// Whether a route is advertised only once it is in the forwarding table.
struct FibSync {
  KIV_RECORD(FibSync);
  KIV_ARG(2, enable, bool);
  KIV_ARG(3, batchSize, U32);

  FibSync(bool enable_, U32 batchSize_) : enable(enable_), batchSize(batchSize_) {}
};
KIV_RECORD_FUNCTIONS(FibSync);

/// An administrative distance that counts only while `set`. Equality compares `pref` all the same.
struct RoutePreferenceOrNone {
  KIV_RECORD(RoutePreferenceOrNone);
  KIV_ARG(2, pref, Routing::RoutePreference);
  KIV_ARG(3, set, bool);
  KIV_FUNCTION(4, hash);

  RoutePreferenceOrNone(RoutePreference pref_, bool set_) : pref(pref_), set(set_) {}
  U32 hash() const { return pref.value(); }
};
KIV_RECORD_FUNCTIONS(RoutePreferenceOrNone);

/// A prefix to originate.
struct Network {
  KIV_RECORD(Network);
  KIV_ARG(2, network, Wirl::IpGenPrefix);
  KIV_FIELD(3, restricted, bool);
  KIV_CONSTANT(4, restrictedDefault, bool);
  KIV_CONSTANT(5, routeMapDefault, Kiv::String);
  KIV_FIELD(6, routeMap, Kiv::String);
  KIV_FUNCTION(7, toStrep);

  explicit Network(Wirl::IpGenPrefix const& prefix) : network(prefix) {}
  Kiv::String toStrep() const;
};
KIV_RECORD_FUNCTIONS(Network);

/// The routes of another protocol to originate.
struct Redistribute {
  KIV_RECORD(Redistribute);
  KIV_ARG(2, proto, Routing::RouteProto);
  KIV_FIELD(3, routeType, Kiv::String);
  KIV_FIELD(4, routeMap, Kiv::String);
  KIV_FIELD(5, metricType, U8);
  KIV_FIELD(6, isisLevel, U8);
  KIV_FUNCTION(7, toStrep);

  explicit Redistribute(RouteProto proto_) : proto(proto_) {}
  Kiv::String toStrep() const;
};
KIV_RECORD_FUNCTIONS(Redistribute);

/// A prefix to originate as the summary of longer ones.
struct AggregateAddress {
  KIV_RECORD(AggregateAddress);
  KIV_ARG(2, address, Wirl::IpGenPrefix);
  KIV_CONSTANT(3, summaryOnlyDefault, bool);
  KIV_FIELD(4, summaryOnly, bool);
  KIV_CONSTANT(5, asSetDefault, bool);
  KIV_FIELD(6, asSet, bool);
  KIV_FIELD(7, matchMap, Kiv::String);
  KIV_CONSTANT(8, matchMapDefault, Kiv::String);
  KIV_FIELD(9, attrMap, Kiv::String);
  KIV_CONSTANT(10, attrMapDefault, Kiv::String);
  KIV_CONSTANT(11, advertiseOnlyDefault, bool);
  KIV_FIELD(12, advertiseOnly, bool);
  KIV_FUNCTION(13, toStrep);

  explicit AggregateAddress(Wirl::IpGenPrefix const& prefix) : address(prefix) {}
  Kiv::String toStrep() const;
};
KIV_RECORD_FUNCTIONS(AggregateAddress);

}  // namespace Routing::Bgp
#pragma GCC visibility pop
