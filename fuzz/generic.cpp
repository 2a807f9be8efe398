// The generic interface. An input is a program of operations on a few values and entities, which are mostly of
// the types that the operation wants.
#include <fuzzer/FuzzedDataProvider.h>
#include <support/Fill.h>
#include <support/Listener.h>

#include <array>
#include <memory>

#include "Fuzz.h"

namespace {

using namespace Fuzz;
using Kiv::Generic;
using Kiv::KivAttr;
using Kiv::KivType;
using EntityPtr = Kiv::Ptr<Kiv::Entity>;

// Interprets the fuzz input as operations on four slots. Each step takes a target from a slot and
// its other choices from the same input; results go back into slots chosen by the input, where
// later steps find them.
class Program {
 public:
  Program(std::uint8_t const* data, std::size_t size) : input_(data, size) {}

  /// Counted handles do not free a cycle, and a queued copy refers to other entities: the queues go first.
  ~Program() {
    // The listener goes first, so that the deletions below cannot call back into a program being
    // destroyed.
    listener_.reset();
    for (Generic const& handler : queueOwners_) {
      for (auto it = handler->iterator(queue); it; ++it) handler->attributeDel(queue, it.key());
    }
  }

  void run() {
    while (input_.remaining_bytes() != 0) mayRefuse([&] { step(); });
  }

 private:
  static constexpr std::string_view queue = "postAttributeCopy";

  // The limit must be at least 1, since 0 - 1 wraps to the largest size. An exhausted input yields
  // 0.
  std::size_t below(std::size_t limit) { return input_.ConsumeIntegralInRange<std::size_t>(0, limit - 1); }
  Generic& anySlot() { return slots_[below(slots_.size())]; }

  KivAttr const& anyRow(KivType const& type) {
    if (type.rows().empty()) Kiv::throwRangeException("the type has no attributes");
    return type.rows()[below(type.attrCount)];
  }

  // An empty result leaves the slots as they are. The owner of a queue is also remembered here, so
  // that the destructor can still reach it after its slot is overwritten.
  void keep(Generic const& result) {
    if (!result) return;
    if (result->type()->isObject() && result->type()->attr(queue)) queueOwners_.push_back(result);
    anySlot() = result;
  }

  // Choice 0, one of eight, ignores the wanted type. A wanted object comes from a slot too; other
  // types get parsed text for choice 1 and a random value for 2 to 7.
  Generic operand(KivType const* wanted) {
    std::size_t const choice = below(8);
    if (choice == 0) return anySlot();
    if (!wanted) return nullptr;
    if (wanted->isObject()) return anySlot();
    if (choice == 1) return wanted->fromText(wanted, input_.ConsumeRandomLengthString(200), false);
    // Few seeds, so that keys meet again.
    Support::Random random(below(16));
    return Support::randomValue(random, *wanted);
  }

  Kiv::GenericArgs arguments(Kiv::KivArg const* list) {
    Kiv::GenericArgs args;
    for (; list && list->name; ++list) args.push_back(operand(Kiv::typeNode(list->type)));
    // Now and then the count may be wrong: two arguments become any number from 0 to 3.
    if (below(16) == 1) args.resize(below(args.size() + 2));
    return args;
  }

  void make() {
    KivType const& type = *Kiv::typeNodes()[below(Kiv::typeNodes().size())];
    if (input_.ConsumeBool()) return keep(Kiv::newInstance(type.name, arguments(type.ctorArgs)));
    keep(type.newEntityForAttrLog ? Kiv::generic(Support::newRoot(type)) : operand(&type));
  }

  void useAttribute(Kiv::GenericIf const& target, KivAttr const& attr) {
    Kiv::AttrRef const name = input_.ConsumeBool() ? Kiv::AttrRef(attr) : attr.name;
    Generic const key = operand(attr.keyType);
    switch (below(8)) {
      case 0: return keep(target.attribute(name, key));
      case 1: return target.attributeIs(name, key, operand(attr.valueType));
      case 2: return keep(target.attributeDel(name, key));
      case 3: return keep(Kiv::generic(target.attributeHas(name, key)));
      case 4: return keep(Kiv::generic(target.attributeCount(name)));
      case 5: return keep(target.childIs(name, arguments(attr.args)));
      case 6: return keep(target.call(name, arguments(attr.args)));
      default: walk_.reset(new Kiv::GenericIterator(target.iterator(name, input_.ConsumeBool() ? key : nullptr)));
    }
  }

  /// The walk goes on whatever became of its collection meanwhile, and also past its end.
  void useWalk() {
    if (!walk_) return;
    switch (below(3)) {
      case 0: return keep(walk_->key());
      case 1: return keep(walk_->value());
      default: ++*walk_;
    }
  }

  /// The program's next step then runs inside the hook.
  void listen(EntityPtr const& entity) {
    // Replacing the listener from within its own reaction would destroy the function that is
    // running.
    if (inHook_) return;
    listener_ = std::make_unique<Support::Listener>(entity, [this](std::string const&) {
      // A nested notification returns before the scope exit is set up, so it cannot clear the flag
      // of the outer hook. The scope exit clears it even when the step throws.
      if (std::exchange(inHook_, true)) return;
      Kiv::ScopeExit const left([this] { inHook_ = false; });
      if (input_.remaining_bytes() != 0) step();
    });
  }

  void step() {
    Generic const target = anySlot();
    if (!target) return make();
    switch (below(16)) {
      case 0: return make();
      case 1: anySlot() = nullptr; return;
      case 2: return useWalk();
      case 3: return listen(target->as<EntityPtr>());
      case 4: return void(target->strRep());
      case 5: return keep(Kiv::generic(target->hash()));
      case 6: return keep(Kiv::generic(target->equals(Kiv::valid(anySlot()))));
      // The row comes from the type of whatever another pick of a slot holds, so the target may
      // not have that attribute at all.
      case 7: return useAttribute(*target, anyRow(*Kiv::valid(anySlot()).type()));
      default: return useAttribute(*target, anyRow(*target->type()));
    }
  }

  FuzzedDataProvider input_;
  std::array<Generic, 4> slots_;
  std::vector<Generic> queueOwners_;
  std::unique_ptr<Kiv::GenericIterator> walk_;
  std::unique_ptr<Support::Listener> listener_;
  bool inHook_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  // The temporary is destroyed at the end of this statement, so the queues are emptied before the
  // target returns.
  Program(data, size).run();
  return 0;
}
