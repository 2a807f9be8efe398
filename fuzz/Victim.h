// The end of a connection that the connection target attacks, as the first three bytes of an input set it up.
#pragma once

#include <Kiv/NboAttrLog/MemoryPair.h>
#include <support/Fill.h>

#include "Fuzz.h"

namespace Fuzz {

/// `link.a` has the root mounted. `link.b` is the peer: silent under attack, honest while seeds are recorded.
struct Victim {
  using Access = Kiv::NboAttrLog::Access;

  static constexpr std::size_t setupBytes = 3;

  /// A full tree has thousands of values, and would leave no time for the input.
  static constexpr unsigned valuesPerEntity = 12;

  enum Option : std::uint8_t {
    publishes = 0x01,
    writable = 0x02,
    external = 0x04,
    filled = 0x08,          ///< The root is not empty at the start.
    acceptsAny = 0x10,      ///< The peer may publish further roots.
    stalled = 0x20,         ///< The output has little room, or none, until the input is over.
    changesLocally = 0x40,  ///< The root's owner changes it halfway through the input.
    torn = 0x80,            ///< The input arrives in small pieces.
  };

  Victim(std::uint8_t rootType, std::uint8_t chosen, std::uint8_t room)
      : options(chosen),
        stalledRoom(room == 0 ? 0 : Kiv::NboAttrLog::Out::flowOutRoom + 32u * room),
        root(Support::newRoot(*Support::streamedTypes()[rootType % Support::streamedTypes().size()])),
        link({.external = has(external)}) {
    link.a->errorHandlerIs([](std::exception const& error, std::string const&) {
      require(dynamic_cast<Kiv::Exception const*>(&error), "a bad record raises one of the platform's errors");
    });
    if (has(filled)) Support::fill(root, 0, valuesPerEntity);
    if (has(acceptsAny)) link.a->receiveAny([](auto const&) {}, access());
    if (has(torn)) link.bToA->readLimitIs(61);
    renewRoom();
    has(publishes) ? link.a->publish(root, access()) : link.a->receive(root, access());
  }

  bool has(Option option) const { return options & option; }
  Access access() const { return has(writable) ? Access::writable : Access::readOnly; }

  void renewRoom() const {
    if (has(stalled)) link.a->out()->roomIs(stalledRoom);
  }

  std::uint8_t const options;
  std::size_t const stalledRoom;  ///< Lets a resend begin, and stops it somewhere in the middle.
  Kiv::Ptr<Kiv::Entity> const root;
  Kiv::NboAttrLog::MemoryPair link;
};

}  // namespace Fuzz
