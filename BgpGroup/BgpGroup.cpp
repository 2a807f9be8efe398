/*
 * Describes the peer group types to the type system: Config, Status and a directory for each.
 * Descriptor.inc is included once per type, with the KIV_ macros before it naming the entity, its
 * member table and its factory. Configs and statuses are made from a group name, directories from
 * an entity name.
 */
#include <BgpCommon/LoadOrder.h>
#include <BgpGroup/BgpGroup.h>
#include <Scheme/DescribeEntity.h>

namespace BgpGroup {

#define KIV_ENTITY BgpGroup::Config
#define KIV_TABLE <BgpGroup/Config.def>
#define KIV_FACTORY configFactory
#include <Scheme/Descriptor.inc>

Kiv::Ptr<Config> configFactory(Kiv::String groupName) { return Kiv::allocate<Config>(std::move(groupName)); }

#define KIV_ENTITY BgpGroup::Status
#define KIV_TABLE <BgpGroup/Status.def>
#define KIV_FACTORY statusFactory
#include <Scheme/Descriptor.inc>

Kiv::Ptr<Status> statusFactory(Kiv::String groupName) { return Kiv::allocate<Status>(std::move(groupName)); }

#define KIV_ENTITY BgpGroup::ConfigDir
#define KIV_TABLE <BgpGroup/ConfigDir.def>
#define KIV_FACTORY configDirFactory
#include <Scheme/Descriptor.inc>

Kiv::Ptr<ConfigDir> configDirFactory(Kiv::Name name) { return Kiv::allocate<ConfigDir>(std::move(name)); }

#define KIV_ENTITY BgpGroup::StatusDir
#define KIV_TABLE <BgpGroup/StatusDir.def>
#define KIV_FACTORY statusDirFactory
#include <Scheme/Descriptor.inc>

Kiv::Ptr<StatusDir> statusDirFactory(Kiv::Name name) { return Kiv::allocate<StatusDir>(std::move(name)); }

namespace {

// Registers the four types together. Nothing here calls it, so its running depends on
// BGP_GROUP_UNIT.
BGP_GROUP_UNIT void registerTypes() { Kiv::registerTypes<Status, StatusDir, ConfigDir, Config>(); }

}  // namespace

}  // namespace BgpGroup
