// The bytes that arrive on a connection. An input is a `Victim`'s setup, and then what its peer sends.
#include <sanitizer/allocator_interface.h>
#include <support/Listener.h>

#include <list>

#include "Victim.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

using namespace Fuzz;
namespace Log = Kiv::NboAttrLog;

/// The dearest record is the announcement of a VRF: some 40 bytes for two large entities and an adapter.
constexpr std::size_t memoryPerInputByte = 128;
constexpr std::size_t memoryForBuffers = 512 * 1024;

/// Delivers the bytes, and throws away the answer.
void attack(Victim const& victim, std::string_view bytes) {
  // Overwritten by each read and otherwise unused; static keeps a buffer of the pipe's full
  // capacity off the stack.
  static char answer[Log::MemoryPipe::capacity];
  victim.link.bToA->inject(bytes);
  while (victim.link.a->poll()) victim.link.aToB->read(answer);
}

// Walks the tree depth first. A list does not move its elements when it grows, so a listener stays
// where it was built.
void listenToAll(Kiv::Ptr<Kiv::Entity> const& entity, std::list<Support::Listener>& listeners,
                 Support::Listener::Reaction const& reaction) {
  listeners.emplace_back(entity, reaction);
  for (auto const& child : entity->children()) listenToAll(child, listeners, reaction);
}

/// The frames of an input, without their lengths, as far as they are whole.
std::vector<std::string> framesOf(std::string_view bytes) {
  std::vector<std::string> frames;
  while (bytes.size() >= Log::frameLengthBytes) {
    std::size_t const length = Log::load<Kiv::U32>(bytes.data());
    bytes.remove_prefix(Log::frameLengthBytes);
    // A length shorter than a header or longer than what is left ends the split, and the frames
    // before it are kept.
    if (length < Log::headerBytes || length > bytes.size()) break;
    frames.emplace_back(bytes.substr(0, length));
    bytes.remove_prefix(length);
  }
  return frames;
}

// Leaves the bytes before from alone. The string is stretched to give the mutator room, then cut
// to the size it returns: 40 bytes with from 12 and maxGrowth 64 become 104, of which at most 92
// follow the prefix.
void mutate(std::string& bytes, std::size_t from, std::size_t maxGrowth) {
  std::size_t const size = bytes.size() - from;
  bytes.resize(bytes.size() + maxGrowth);
  bytes.resize(from + LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(&bytes[from]), size, size + maxGrowth));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size < Victim::setupBytes) return 0;
  std::string_view const bytes(reinterpret_cast<char const*>(data) + Victim::setupBytes, size - Victim::setupBytes);
  Victim const victim(data[0], data[1], data[2]);

  std::list<Support::Listener> guards;
  // The guards need a root that neither the peer nor this target may change. They are attached
  // after the victim's constructor, so its initial fill does not trip them.
  if (victim.has(Victim::publishes) && !victim.has(Victim::writable) && !victim.has(Victim::changesLocally)) {
    listenToAll(victim.root, guards,
                [](auto const&) { require(false, "the peer cannot change a read-only root"); });
  }

  // Measured after the victim and its guards exist, so that only growth during the run counts. A
  // 1000-byte input may add 524288 + 128000 = 652288 bytes.
  std::size_t const memoryBefore = __sanitizer_get_current_allocated_bytes();
  attack(victim, bytes.substr(0, bytes.size() / 2));
  if (victim.has(Victim::changesLocally)) {
    mayRefuse<Kiv::ReadOnlyException>([&] { Support::fill(victim.root, 1, Victim::valuesPerEntity); });
  }
  victim.renewRoom();
  attack(victim, bytes.substr(bytes.size() / 2));
  require(__sanitizer_get_current_allocated_bytes() <= memoryBefore + memoryForBuffers + memoryPerInputByte * size,
          "memory stays in proportion to the input");

  // Lifting the limit and attacking with no bytes lets a stalled output drain; otherwise, pending
  // data could still ask for a write below.
  victim.link.a->out()->roomIs(std::nullopt);
  attack(victim, {});
  require(!victim.link.a->wantsWrite(), "a connection that has nothing to send does not keep its owner spinning");
  return 0;
}

/// Mostly changes whole frames, since a blind change of the bytes tends to break the framing, which ends the run.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned seed) {
  Support::Random random(seed);
  std::string_view const input(reinterpret_cast<char const*>(data), size);
  std::string result(input.substr(0, Victim::setupBytes));
  std::vector<std::string> frames = framesOf(input.substr(result.size()));
  if (frames.empty() || random.oneIn(8)) return LLVMFuzzerMutate(data, size, maxSize);

  auto const anyFrame = [&] { return frames.begin() + std::ptrdiff_t(random.below(frames.size())); };
  auto const frame = anyFrame();
  // Cases 0 to 5 flip a setup bit, or drop, copy, swap, readdress or mutate a frame; 6 and 7 both
  // change the bytes behind the header, so that change comes up twice as often.
  switch (random.below(8)) {
    case 0: random.pick(result) ^= char(1 << random.below(8)); break;
    case 1: frames.erase(frame); break;
    case 2: frames.insert(anyFrame(), std::string(*frame)); break;
    case 3: std::iter_swap(frame, anyFrame()); break;
    case 4: frame->replace(0, sizeof(Kiv::EntityId), *anyFrame(), 0, sizeof(Kiv::EntityId)); break;
    case 5: mutate(*frame, 0, 0); break;
    default: mutate(*frame, Log::headerBytes, 64);
  }
  // Lengths are written anew from the actual sizes, so the framing survives a frame that grew or
  // shrank.
  for (std::string const& each : frames) {
    char length[Log::frameLengthBytes];
    Log::store(length, Kiv::U32(each.size()));
    result.append(length, sizeof length).append(each);
  }
  return result.copy(reinterpret_cast<char*>(data), maxSize);
}
