// Objects with identity, and the counted handles that hold them.
//
//   Kiv::Ptr<Watcher> watcher = Kiv::allocate<Watcher>(arguments);
//
// Only an object made by `allocate` dies with its last handle. Any other, on the stack for instance, belongs
// to whoever made it. `PtrInterface` must be the first base of a class, since reflection passes objects
// around by their address.
#pragma once

#include <Kiv/Counter.h>
#include <Kiv/Exception.h>

#include <concepts>
#include <utility>

/// Gives a class, and what derives from it, allocation statistics of its own.
#define KIV_TRACK_ALLOCATIONS                                     \
  static inline Kiv::AllocTrackTypeInfo kivAllocTrackTypeInfo_{}; \
  Kiv::AllocTrackTypeInfo& kivAllocTrackTypeInfo() const override { return kivAllocTrackTypeInfo_; }

#pragma GCC visibility push(default)
namespace Kiv {

struct KivType;
template <class T>
class Ptr;

class PtrInterface {
 public:
  class NotifieeConst;

  static KivType const _kivType;
  static AllocTrackTypeInfo kivAllocTrackTypeInfo_;

  PtrInterface(PtrInterface const&) = delete;
  PtrInterface& operator=(PtrInterface const&) = delete;

  virtual KivType const* fwkType() const { return &_kivType; }
  virtual AllocTrackTypeInfo& kivAllocTrackTypeInfo() const { return kivAllocTrackTypeInfo_; }

  U32 references() const { return word_.get() & countMask; }
  void referencesInc() const { word_.increment(); }
  void referencesDec() const {
    if ((word_.decrement() & (countMask | pinnedBit)) == 0) maybeDelete();
  }

  bool hasNotificationActive() const { return word_.get() & notificationActiveBit; }
  virtual void hasNotificationActiveIs(bool active) { bitIs(notificationActiveBit, active); }

  /// The mark of a mark-and-sweep on a collection member, or of a zombie on a reactor.
  bool kivMarkedForDeletion() const { return word_.get() & markedForDeletionBit; }
  void kivMarkedForDeletionIs(bool marked) const { bitIs(markedForDeletionBit, marked); }

  /// Tells the object that a stream adapter was mounted for that a string or a child has arrived.
  virtual void kivRecordArrivedIs(bool) {}

  /// False while the object is being built or torn down, and for ever if `allocate` did not make it.
  bool diesWithLastHandle() const { return !(word_.get() & pinnedBit); }

 protected:
  PtrInterface() = default;
  virtual ~PtrInterface() = default;

  /// Called when the last handle has gone.
  virtual void maybeDelete() const;

  void pinnedIs(bool pinned) const { bitIs(pinnedBit, pinned); }

 private:
  template <class T, class... Args>
  friend Ptr<T> allocate(Args&&...);

  static constexpr U32 countMask = 0x1fffffff;
  static constexpr U32 notificationActiveBit = 0x20000000;
  static constexpr U32 pinnedBit = 0x40000000;
  static constexpr U32 markedForDeletionBit = 0x80000000;

  void bitIs(U32 bit, bool on) const {
    if (on != bool(word_.get() & bit)) word_.add(on ? bit : 0u - bit);
  }

  mutable Counter<U32> word_{pinnedBit};
};

/// A counted handle to an object of any type: what reflection sees of a `Ptr`.
class Handle {
 public:
  Handle() = default;
  explicit Handle(PtrInterface const* object) : object_(const_cast<PtrInterface*>(object)) {
    if (object_) object_->referencesInc();
  }
  Handle(Handle const& other) : Handle(other.object_) {}
  Handle(Handle&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ~Handle() {
    if (object_) object_->referencesDec();
  }

  /// The old object is released last, so whatever its death triggers already sees the new one.
  Handle& operator=(Handle other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  PtrInterface* object() const { return object_; }
  explicit operator bool() const { return object_; }
  bool operator==(Handle const&) const = default;
  bool operator==(std::nullptr_t) const { return !object_; }

 private:
  PtrInterface* object_ = nullptr;
};

template <class T>
class Ptr : public Handle {
 public:
  using element_type = T;

  Ptr() = default;
  Ptr(std::nullptr_t) {}
  template <class U>
  requires std::convertible_to<U*, T*> Ptr(U* object) : Handle(object) {}
  template <class U>
  requires std::convertible_to<U*, T*> Ptr(Ptr<U> other) : Handle(std::move(other)) {}

  T* get() const { return static_cast<T*>(object()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
};

template <class T>
inline constexpr bool isPtr = false;
template <class T>
inline constexpr bool isPtr<Ptr<T>> = true;

/// The same object as a `T`; empty when it is none.
template <class T>
Ptr<T> dynamicCast(Handle const& handle) {
  return dynamic_cast<T*>(handle.object());
}

/// The object behind a handle that must not be empty; raises "null ValidPtr" otherwise.
template <class T>
T& valid(Ptr<T> const& handle) {
  if (!handle) throwNullValidPtr();
  return *handle;
}

/// Makes an object that lives as long as its handles do, counts it and switches its notification on.
template <class T, class... Args>
Ptr<T> allocate(Args&&... args) {
  T* const object = new T(std::forward<Args>(args)...);
  Ptr<T> handle(object);
  static_cast<PtrInterface*>(object)->pinnedIs(false);
  object->kivAllocTrackTypeInfo().trackAllocation();
  object->hasNotificationActiveIs(true);
  return handle;
}

}  // namespace Kiv
#pragma GCC visibility pop
