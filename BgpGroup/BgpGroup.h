// BGP peer groups as the platform's group service sees them: a name, a VRF and a set of neighbors.
//
//   auto groups = BgpGroup::configDirFactory("groups");
//   groups->configIs("spines")->neighborIs(Routing::Bgp::PeerConfigKey::fromText("10.0.0.1"), true);
#pragma once

#include <BgpCommon/values/PeerConfigKey.h>
#include <Group/Group.h>
#include <L3/VrfName.h>

#pragma GCC visibility push(default)
namespace BgpGroup {

/// The group service's key for a BGP peer group.
inline Group::GroupKey groupKey(Kiv::String groupName) { return {0, std::move(groupName)}; }

/// A peer group as configured.
class Config : public Group::Config {
 public:
  explicit Config(Kiv::String groupName) : Group::Config(groupKey(groupName)), groupName_(groupName) {}

  Kiv::String const& kivKey() const { return groupName_; }

#define KIV_ENTITY Config
#define KIV_BASE Group::Config
#define KIV_TABLE <BgpGroup/Config.def>
#include <Scheme/Members.inc>
};

Kiv::Ptr<Config> configFactory(Kiv::String groupName);

/// A peer group as in effect.
class Status : public Group::Status {
 public:
  explicit Status(Kiv::String groupName) : Group::Status(groupKey(groupName)), groupName_(groupName) {}

  Kiv::String const& kivKey() const { return groupName_; }

#define KIV_ENTITY Status
#define KIV_BASE Group::Status
#define KIV_TABLE <BgpGroup/Status.def>
#include <Scheme/Members.inc>
};

Kiv::Ptr<Status> statusFactory(Kiv::String groupName);

/// One `Config` per group name.
class ConfigDir : public Kiv::NamedEntity {
 public:
  explicit ConfigDir(Kiv::Name name) : NamedEntity(std::move(name)) {}

#define KIV_ENTITY ConfigDir
#define KIV_BASE Kiv::Entity
#define KIV_TABLE <BgpGroup/ConfigDir.def>
#include <Scheme/Members.inc>
};

Kiv::Ptr<ConfigDir> configDirFactory(Kiv::Name name);

/// One `Status` per group name.
class StatusDir : public Kiv::NamedEntity {
 public:
  explicit StatusDir(Kiv::Name name) : NamedEntity(std::move(name)) {}

#define KIV_ENTITY StatusDir
#define KIV_BASE Kiv::Entity
#define KIV_TABLE <BgpGroup/StatusDir.def>
#include <Scheme/Members.inc>
};

Kiv::Ptr<StatusDir> statusDirFactory(Kiv::Name name);

}  // namespace BgpGroup
#pragma GCC visibility pop
