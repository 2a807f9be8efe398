#include <Cli/EntityCopyHandler.h>
#include <Scheme/DescribeEntity.h>
#include <Scheme/DescribeRecord.h>

#include <limits>

namespace Cli::Session {

KIV_DEFINE_RECORD(Cli::Session, PostAttributeCopyMetadata);

constinit Kiv::KivType const PtrTarget::_kivType =
    Kiv::describeObject<PtrTarget>("Cli::Session::PtrTarget", &PtrInterface::_kivType);

#define KIV_ENTITY Cli::Session::Status
#define KIV_TABLE <Cli/Status.def>
#include <Scheme/Descriptor.inc>

#define KIV_ENTITY Cli::Session::EntityCopyCustomHandlerTable
#define KIV_TABLE <Cli/EntityCopyCustomHandlerTable.def>
#include <Scheme/Descriptor.inc>

#define KIV_ENTITY Cli::Session::PostCopyAttribute
#define KIV_TABLE <Cli/PostCopyAttribute.def>
#include <Scheme/Descriptor.inc>

#define KIV_ENTITY Cli::Session::EntityCopyHandler
#define KIV_TABLE <Cli/EntityCopyHandler.def>
#include <Scheme/Descriptor.inc>

#define KIV_ENTITY Cli::Session::EntityCopyGlobalSessionHandler
#define KIV_TABLE <Cli/EntityCopyGlobalSessionHandler.def>
#include <Scheme/Descriptor.inc>

namespace {

/// Every receiver refuses the announcement of a member that refers to such an entity.
void checkReferences(Kiv::Ptr<Kiv::Entity> const& dest, Kiv::Ptr<Kiv::Entity> const& src) {
  for (Kiv::Entity const* const target : {dest.get(), src.get()}) {
    if (std::string why = Kiv::Scheme::referenceRefusal(target); !why.empty()) Kiv::throwRangeException(why);
  }
}

}  // namespace

Kiv::Ptr<PostCopyAttribute> EntityCopyGlobalSessionHandler::postAttributeCopyIs(U32 index,
                                                                                Kiv::Ptr<Kiv::Entity> const& dest,
                                                                                Kiv::Ptr<Kiv::Entity> const& src,
                                                                                Kiv::String path,
                                                                                Kiv::Name attrName) {
  checkReferences(dest, src);
  Kiv::Scheme::Members const queue(*this, postAttributeCopy_,
                                   &EntityCopyGlobalSessionHandler::postAttributeCopyNotify);
  return queue.childIs(_kivType.attr("postAttributeCopy")->id, index, dest, src, path, attrName);
}

Kiv::Ptr<PostCopyAttribute> EntityCopyGlobalSessionHandler::postAttributeCopyEnq(Kiv::Ptr<Kiv::Entity> const& dest,
                                                                                 Kiv::Ptr<Kiv::Entity> const& src,
                                                                                 Kiv::String path,
                                                                                 Kiv::Name attrName) {
  checkReferences(dest, src);
  Kiv::Handle const keepAlive(this);
  constexpr U32 lastIndex = std::numeric_limits<U32>::max();
  PostAttributeCopyMetadata metadata = postAttributeCopyMetadata();
  U32 index = metadata.nextIndex;
  // A member may also have been placed by its index, here or by the peer.
  for (auto it = postAttributeCopy().from(index); it; ++it) {
    if (it.key() == lastIndex) Kiv::throwRangeException("no index is left behind the last member of the queue");
    index = it.key() + 1;
  }
  // The numbering cannot go past the last index, which is taken again once its member has left.
  metadata.nextIndex = index == lastIndex ? index : index + 1;
  // A read-only replica refuses the numbering once it is stored; the member is stored all the same, and its own
  // refusal, which names what the caller changed, is the one raised.
  Kiv::FirstError refused;
  refused.attemptOnly<Kiv::ReadOnlyException>([&] { postAttributeCopyMetadataIs(metadata); });
  Kiv::Ptr<PostCopyAttribute> member = postAttributeCopyIs(index, dest, src, std::move(path), std::move(attrName));
  refused.rethrow();
  return member;
}

}  // namespace Cli::Session
