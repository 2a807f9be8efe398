// The flag word of a stream adapter.
#pragma once

#include <Kiv/Numbers.h>

namespace Kiv {

struct Kiv_BitSet {
  enum Bit : U32 {
    readOnly = 0x4,             ///< A local change raises instead of being sent.
    remoteReadOnly = 0x8,       ///< The peer's changes are refused.
    active = 0x10,              ///< A record is being applied, so the change it causes is not sent back.
    silenced = 0x20,            ///< A child that the resend under way has not confirmed yet; it has no output.
    weakReference = 0x40,       ///< The adapter does not keep its entity alive.
    outputBlocked = 0x100,      ///< No output for now: changes are neither sent nor marked.
    suppressed = 0x2000,        ///< Changes are neither sent nor marked.
    noFlowOutState = 0x100000,  ///< Set exactly while there is no flow-out state.
    handlingScheduledFlowOut = 0x400000,  ///< A pass is running, which may write whatever room is left.
    announcing = 0x2000000,               ///< The entity's announcement is being written.
    outputEnabled = 0x4000000,            ///< Records may go out; setting it again has a publisher resend all.
    deferToFlowOut = 0x8000000,           ///< Changes wait for the next pass even when there is room.
  };

  U32 word = 0;

  /// The bits that pass from one adapter to a clone or a child.
  static constexpr U32 notificationBitMask() { return 0xfa8fffff; }

  /// Whether any of `bits` is set.
  constexpr bool has(U32 bits) const { return word & bits; }
  constexpr void set(Bit bit, bool on) { word = on ? word | bit : word & ~U32(bit); }
  constexpr void isActiveIs(bool on) { set(active, on); }

  constexpr Kiv_BitSet operator&(U32 mask) const { return {word & mask}; }
  bool operator==(Kiv_BitSet const&) const = default;
};

}  // namespace Kiv
