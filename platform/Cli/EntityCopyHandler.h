// The bases of a handler: an entity that copies entities of some type in the copier's place.
#pragma once

#include <Cli/EntityCopy.h>
#include <Qor/PathTrie.h>
#include <Scheme/Record.h>

#pragma GCC visibility push(default)
namespace Cli::Session {

using Kiv::U32;

/// The state of a configuration session.
class Status : public Kiv::Entity {
#define KIV_ENTITY Status
#define KIV_BASE Kiv::Entity
#define KIV_TABLE <Cli/Status.def>
#include <Scheme/Members.inc>
};

/// Which types have a handler.
class EntityCopyCustomHandlerTable : public Kiv::Entity {
#define KIV_ENTITY EntityCopyCustomHandlerTable
#define KIV_BASE Kiv::Entity
#define KIV_TABLE <Cli/EntityCopyCustomHandlerTable.def>
#include <Scheme/Members.inc>
};

/// An attribute whose copy is put off until all entities are there.
class PostCopyAttribute : public Kiv::Entity {
 public:
  PostCopyAttribute(U32 index, Kiv::Ptr<Kiv::Entity> dest, Kiv::Ptr<Kiv::Entity> src, Kiv::String path,
                    Kiv::Name attrName)
      : index_(index),
        dest_(std::move(dest)),
        src_(std::move(src)),
        path_(std::move(path)),
        attrName_(std::move(attrName)) {}

  U32 const& kivKey() const { return index_; }

#define KIV_ENTITY PostCopyAttribute
#define KIV_BASE Kiv::Entity
#define KIV_TABLE <Cli/PostCopyAttribute.def>
#include <Scheme/Members.inc>
};

/// Where a queue of `PostCopyAttribute` stands.
struct PostAttributeCopyMetadata {
  KIV_RECORD(PostAttributeCopyMetadata);
  KIV_FIELD(2, nextIndex, U32);
};
KIV_RECORD_FUNCTIONS(PostAttributeCopyMetadata);

/// What a reference in the copy points to.
class PtrTarget : public Kiv::PtrInterface {
 public:
  static Kiv::KivType const _kivType;
  Kiv::KivType const* fwkType() const override { return &_kivType; }

  explicit PtrTarget(Kiv::Ptr<Kiv::Entity> target) : entity(std::move(target)) {}

  Kiv::Ptr<Kiv::Entity> const entity;
};

class EntityCopyHandler : public Kiv::Entity {
 public:
  static constexpr Kiv::KivArg handleEntityArgs[] = {{"ec", "Cli::Session::EntityCopy"},
                                                     {"dest", "Kiv::Entity"},
                                                     {"src", "Kiv::Entity"},
                                                     {"path", "Kiv::String"},
                                                     {}};
  static constexpr Kiv::KivArg resolveEntityPtrArgs[] = {
      {"ec", "Cli::Session::EntityCopy"}, {"srcTarget", "Kiv::Entity"}, {}};

  /// Makes `dest` equal to `src`, and returns whether that changed it. Unless overridden, the copier does it all.
  virtual bool handleEntity(Kiv::Ptr<EntityCopy> const& ec, Kiv::Ptr<Kiv::Entity> const& dest,
                            Kiv::Ptr<Kiv::Entity const> const& src, Kiv::String path) {
    return Kiv::valid(ec).doCopyEntityAttrs(dest, src, path, nullptr);
  }

  /// Unless overridden, a copied reference points to the same entity as the original.
  virtual Kiv::Ptr<PtrTarget> resolveEntityPtr(Kiv::Ptr<EntityCopy> const&,
                                               Kiv::Ptr<Kiv::Entity> const& srcTarget) {
    return Kiv::allocate<PtrTarget>(srcTarget);
  }

#define KIV_ENTITY EntityCopyHandler
#define KIV_BASE Kiv::Entity
#define KIV_TABLE <Cli/EntityCopyHandler.def>
#include <Scheme/Members.inc>
};

/// A handler that knows its session. On a stream, a reference to another entity reads empty at the receiver until
/// that entity is on the same connection.
class EntityCopyGlobalSessionHandler : public EntityCopyHandler {
 public:
  using PostAttributeCopyMetadata = Session::PostAttributeCopyMetadata;

  /// The member at `index`, made from the other arguments if there is none.
  Kiv::Ptr<PostCopyAttribute> postAttributeCopyIs(U32 index, Kiv::Ptr<Kiv::Entity> const& dest,
                                                  Kiv::Ptr<Kiv::Entity> const& src, Kiv::String path,
                                                  Kiv::Name attrName);

  /// Adds a member behind all others: under the numbering's next index, or under the one after the last member
  /// if that is greater. The numbering stops at the last index, 0xFFFFFFFF; while a member holds that one, no
  /// index is left behind it, and this raises `RangeException` and changes nothing.
  Kiv::Ptr<PostCopyAttribute> postAttributeCopyEnq(Kiv::Ptr<Kiv::Entity> const& dest,
                                                   Kiv::Ptr<Kiv::Entity> const& src, Kiv::String path,
                                                   Kiv::Name attrName);

  /// Removes and returns the first member, if there is one.
  Kiv::Ptr<PostCopyAttribute> postAttributeCopyDeq() { return postAttributeCopyDel(postAttributeCopy().begin()); }

#define KIV_ENTITY EntityCopyGlobalSessionHandler
#define KIV_BASE EntityCopyHandler
#define KIV_TABLE <Cli/EntityCopyGlobalSessionHandler.def>
#include <Scheme/Members.inc>
};

}  // namespace Cli::Session
#pragma GCC visibility pop
