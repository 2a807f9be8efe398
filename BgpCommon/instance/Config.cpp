/*
 * Describes a VRF's configuration and implements the setters that do more than store a value. The
 * threshold setters check a range before they assign. The clean-up setter raises a flag, has the
 * collections emptied and notifies its reactors once the flag is down again; as hooks run
 * meanwhile, it holds a handle on the object.
 */
#include <BgpCommon/instance/Config.h>
#include <Scheme/DescribeEntity.h>

namespace Routing::Bgp {

namespace {

void checkFecThreshold(S32 percent, char const* attribute) {
  // Both bounds are allowed, and -1 is the only negative value that passes: 100 is accepted, 101
  // raises.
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
  // Checked first, so that a refused value leaves the old one in place and calls no reactor.
  checkFecThreshold(percent, "ucmpTriggerFecThreshold");
  Kiv::Scheme::assign(*this, ucmpTriggerFecThreshold_, percent, &NotifieeConst::onUcmpTriggerFecThreshold);
}

void Config::ucmpClearFecThresholdIs(S32 percent) {
  checkFecThreshold(percent, "ucmpClearFecThreshold");
  Kiv::Scheme::assign(*this, ucmpClearFecThreshold_, percent, &NotifieeConst::onUcmpClearFecThreshold);
}

void Config::cleanupCollAttrsIs(bool start) {
  // A hook that asks for a clean-up while one is under way returns here.
  if (start == cleanupCollAttrs_) return;
  Kiv::Handle const keepAlive(this);
  // Set before the call, since collAttrsDelAll() returns at once while the flag is false.
  cleanupCollAttrs_ = start;
  collAttrsDelAll();
  // By now the flag is false again. If a deletion threw, this hook is not called.
  Kiv::Scheme::notify(*this, &NotifieeConst::onCleanupCollAttrs);
}

void Config::collAttrsDelAll() {
  if (!cleanupCollAttrs_) return;
  // Declared before the scope exit and so destroyed after it: the object is still held when the
  // flag is cleared.
  Kiv::Handle const keepAlive(this);
  // Also when a hook throws, or no later clean-up would start.
  Kiv::ScopeExit const finished([this] { cleanupCollAttrs_ = false; });

  // Reactors may rely on this order, which is not that of the ids.
  neighborConfigDelAll();
  // A collection is emptied only if it is named in this list.
  listenRangeDelAll();
  networkListDelAll();
  networkListAfV4LabeledUniDelAll();
  aggregateListDelAll();
  redistributeConfigDelAll();
  redistributeConfigAfV4DelAll();
  redistributeConfigAfV6DelAll();
  redistributeConfigAfV4MulticastDelAll();
  confedPeerDelAll();
  apSendDelAll();
  apSendIPv4UniDelAll();
  apSendIPv6UniDelAll();
  apSendIPv4LabeledUniDelAll();
  apSendEvpnDelAll();
  apSendVpnV4DelAll();
  apSendVpnV6DelAll();
  routeTargetImportDelAll();
  routeTargetExportDelAll();
  routeTargetImportV4DelAll();
  routeTargetImportV6DelAll();
  routeTargetExportV4DelAll();
  routeTargetExportV6DelAll();
  routeTargetImportEtVpnDelAll();
  routeTargetExportEtVpnDelAll();
  routeTargetImportV4EtVpnDelAll();
  routeTargetExportV4EtVpnDelAll();
  routeTargetImportV6EtVpnDelAll();
  routeTargetExportV6EtVpnDelAll();
  routeTargetImportVpnIpv4DelAll();
  routeTargetExportVpnIpv4DelAll();
  routeTargetImportV4VpnIpv4DelAll();
  routeTargetExportV4VpnIpv4DelAll();
  routeTargetImportVpnIpv6DelAll();
  routeTargetExportVpnIpv6DelAll();
  routeTargetImportV6VpnIpv6DelAll();
  routeTargetExportV6VpnIpv6DelAll();
  routeMapImportDelAll();
  routeMapImportAfV4DelAll();
  routeMapImportAfV6DelAll();
  routeMapExportDelAll();
  routeMapExportAfV4DelAll();
  routeMapExportAfV6DelAll();
}

}  // namespace Routing::Bgp
