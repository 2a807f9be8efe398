// Requests to reset peers, and the answers. A tool posts a request under a string of its choice, and the agent
// answers under the same string.
#pragma once

#include <BgpCommon/values/PeerSelection.h>
#include <Scheme/Entity.h>

#pragma GCC visibility push(default)
namespace Routing::Bgp {

/// The requests for one VRF.
class ClearRequestDir : public Kiv::NamedEntity {
 public:
  explicit ClearRequestDir(Kiv::Name name) : NamedEntity(std::move(name)) {}

#define KIV_ENTITY ClearRequestDir
#define KIV_BASE Kiv::Entity
#define KIV_TABLE <BgpCommon/dirs/ClearRequestDir.def>
#include <Scheme/Members.inc>
};

Kiv::Ptr<ClearRequestDir> clearRequestDirFactory(Kiv::Name name);

/// One `ClearRequestDir` per VRF name.
class VrfClearRequestDir : public Kiv::NamedEntity {
 public:
  explicit VrfClearRequestDir(Kiv::Name name) : NamedEntity(std::move(name)) {}

#define KIV_ENTITY VrfClearRequestDir
#define KIV_BASE Kiv::Entity
#define KIV_TABLE <BgpCommon/dirs/VrfClearRequestDir.def>
#include <Scheme/Members.inc>
};

Kiv::Ptr<VrfClearRequestDir> vrfClearRequestDirFactory(Kiv::Name name);

/// Whether each request succeeded.
class ClearResponseDir : public Kiv::NamedEntity {
 public:
  explicit ClearResponseDir(Kiv::Name name) : NamedEntity(std::move(name)) {}

#define KIV_ENTITY ClearResponseDir
#define KIV_BASE Kiv::Entity
#define KIV_TABLE <BgpCommon/dirs/ClearResponseDir.def>
#include <Scheme/Members.inc>
};

Kiv::Ptr<ClearResponseDir> clearResponseDirFactory(Kiv::Name name);

}  // namespace Routing::Bgp
#pragma GCC visibility pop
