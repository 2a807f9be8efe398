#include <BgpCommon/instance/Config.h>
#include <Scheme/DescribeEntity.h>

namespace Routing::Bgp {

namespace {

void checkFecThreshold(S32 percent, char const* attribute) {
  if (percent < -1 || percent > 100)
    Kiv::throwRangeException(std::string("Config::") + attribute + " < -1 or > 100 not allowed");
}

}  // namespace

#define KIV_ENTITY Routing::Bgp::Config
#define KIV_TABLE <BgpCommon/instance/Config.def>
#define KIV_FACTORY configFactory
#include <Scheme/Descriptor.inc>

Kiv::Ptr<Config> configFactory(Kiv::Name name) { return Kiv::allocate<Config>(std::move(name)); }

Config::Config(Kiv::Name name) : NamedEntity(std::move(name)) {
  defaultPeerConfigIs(PeerConfigKey(defaultPeerType()));
}

void Config::ucmpTriggerFecThresholdIs(S32 percent) {
  checkFecThreshold(percent, "ucmpTriggerFecThreshold");
  Kiv::Scheme::assign(*this, ucmpTriggerFecThreshold_, percent, &NotifieeConst::onUcmpTriggerFecThreshold);
}

void Config::ucmpClearFecThresholdIs(S32 percent) {
  checkFecThreshold(percent, "ucmpClearFecThreshold");
  Kiv::Scheme::assign(*this, ucmpClearFecThreshold_, percent, &NotifieeConst::onUcmpClearFecThreshold);
}

void Config::cleanupCollAttrsIs(bool start) {
  if (start == cleanupCollAttrs_) return;
  Kiv::Handle const keepAlive(this);
  cleanupCollAttrs_ = start;
  // On a read-only replica, as in the clean-up itself: all of it is made, and the trigger's own refusal, which
  // names what the caller changed, passes before any of the clean-up's.
  Kiv::FirstError refused;
  refused.attemptOnly<Kiv::ReadOnlyException>([this] { collAttrsDelAll(); });
  Kiv::Scheme::notify(*this, &NotifieeConst::onCleanupCollAttrs);
  refused.rethrow();
}

void Config::collAttrsDelAll() {
  if (!cleanupCollAttrs_) return;
  Kiv::Handle const keepAlive(this);
  // Also when a hook throws, or no later clean-up would start.
  Kiv::ScopeExit const finished([this] { cleanupCollAttrs_ = false; });

  // Reactors may rely on this order, which is not that of the ids.
  static constexpr void (Config::*clearings[])() = {
      &Config::neighborConfigDelAll,
      &Config::listenRangeDelAll,
      &Config::networkListDelAll,
      &Config::networkListAfV4LabeledUniDelAll,
      &Config::aggregateListDelAll,
      &Config::redistributeConfigDelAll,
      &Config::redistributeConfigAfV4DelAll,
      &Config::redistributeConfigAfV6DelAll,
      &Config::redistributeConfigAfV4MulticastDelAll,
      &Config::confedPeerDelAll,
      &Config::apSendDelAll,
      &Config::apSendIPv4UniDelAll,
      &Config::apSendIPv6UniDelAll,
      &Config::apSendIPv4LabeledUniDelAll,
      &Config::apSendEvpnDelAll,
      &Config::apSendVpnV4DelAll,
      &Config::apSendVpnV6DelAll,
      &Config::routeTargetImportDelAll,
      &Config::routeTargetExportDelAll,
      &Config::routeTargetImportV4DelAll,
      &Config::routeTargetImportV6DelAll,
      &Config::routeTargetExportV4DelAll,
      &Config::routeTargetExportV6DelAll,
      &Config::routeTargetImportEtVpnDelAll,
      &Config::routeTargetExportEtVpnDelAll,
      &Config::routeTargetImportV4EtVpnDelAll,
      &Config::routeTargetExportV4EtVpnDelAll,
      &Config::routeTargetImportV6EtVpnDelAll,
      &Config::routeTargetExportV6EtVpnDelAll,
      &Config::routeTargetImportVpnIpv4DelAll,
      &Config::routeTargetExportVpnIpv4DelAll,
      &Config::routeTargetImportV4VpnIpv4DelAll,
      &Config::routeTargetExportV4VpnIpv4DelAll,
      &Config::routeTargetImportVpnIpv6DelAll,
      &Config::routeTargetExportVpnIpv6DelAll,
      &Config::routeTargetImportV6VpnIpv6DelAll,
      &Config::routeTargetExportV6VpnIpv6DelAll,
      &Config::routeMapImportDelAll,
      &Config::routeMapImportAfV4DelAll,
      &Config::routeMapImportAfV6DelAll,
      &Config::routeMapExportDelAll,
      &Config::routeMapExportAfV4DelAll,
      &Config::routeMapExportAfV6DelAll,
  };
  // A read-only replica refuses each removal once it is made; the clean-up goes on, and then says so once.
  Kiv::FirstError refused;
  for (auto const clear : clearings) refused.attemptOnly<Kiv::ReadOnlyException>([&] { (this->*clear)(); });
  refused.rethrow();
}

}  // namespace Routing::Bgp
