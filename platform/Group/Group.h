// The group service's view of a named group of things: as configured, and as in effect. A service that has
// groups derives its own entities from these two.
#pragma once

#include <Kiv/Enum.h>
#include <Scheme/Entity.h>
#include <Scheme/Record.h>

#pragma GCC visibility push(default)
namespace Group {

using Kiv::U32;

KIV_ENUM(GroupOrigin, unknown, configured, builtIn);
KIV_ENUM(GroupType, unknown, peers, interfaces);

/// Names a group within the service that has it.
struct GroupKey {
  KIV_RECORD(GroupKey);
  KIV_ARG(2, service, U32);
  KIV_ARG(3, name, Kiv::String);

  GroupKey(Kiv::U32 serviceNumber, Kiv::String groupName) : service(serviceNumber), name(std::move(groupName)) {}
};
KIV_RECORD_FUNCTIONS(GroupKey);

/// A group as configured: its key, and where it came from (`origin`).
class Config : public Kiv::Entity {
 public:
  explicit Config(GroupKey key) : key_(std::move(key)) {}

#define KIV_ENTITY Config
#define KIV_BASE Kiv::Entity
#define KIV_TABLE <Group/Config.def>
#include <Scheme/Members.inc>
};

/// A group as in effect: its key, its type, and where it came from.
class Status : public Kiv::Entity {
 public:
  explicit Status(GroupKey key) : key_(std::move(key)) {}

#define KIV_ENTITY Status
#define KIV_BASE Kiv::Entity
#define KIV_TABLE <Group/Status.def>
#include <Scheme/Members.inc>
};

}  // namespace Group
#pragma GCC visibility pop
