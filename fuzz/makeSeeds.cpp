// makeSeeds DIRECTORY: writes the fuzz targets' first inputs, into a folder for each.
#include <support/Wire.h>

#include <filesystem>
#include <fstream>

#include "Victim.h"

namespace {

using Fuzz::Victim;
namespace Log = Kiv::NboAttrLog;

void save(std::filesystem::path const& folder, std::string const& seed) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / ("seed-" + std::to_string(std::hash<std::string>()(seed))), std::ios::binary) << seed;
}

/// What a peer sends that mounts the victim's root and keeps changing it, whether it may or not.
std::vector<Support::Record> honestSession(Victim const& victim) {
  Log::MemoryPair const& link = victim.link;
  std::string bytes;
  auto const settle = [&] {
    for (bool moved = true; moved;) {
      moved = link.b->poll();
      bytes += link.bToA->contents();
      moved |= link.a->poll();
    }
  };

  auto const root = Support::newRoot(*victim.root->fwkType());
  if (victim.has(Victim::publishes)) {
    link.b->receive(root, Log::Access::writable);
  } else {
    link.b->publish(root, Log::Access::writable);
  }
  for (unsigned variant = 1; variant <= 2; ++variant) {
    if (variant > 1 || victim.has(Victim::publishes)) settle();
    Support::fill(root, variant, Victim::valuesPerEntity);
  }
  settle();
  return Support::unframed(bytes);
}

/// The same announcement as a peer with a derived type would wrap it.
Support::Record enveloped(Support::Record record) {
  record.body = Support::encoded(Kiv::U16(8), Kiv::U16(0), record.id(), 0u) + record.body;
  record.header.attributeId = Log::LogAttr::envelope;
  return record;
}

/// A long session is cut into short seeds. Each keeps all announcements, so that its records reach their entities.
void saveSession(std::filesystem::path const& folder, std::string const& setup,
                 std::vector<Support::Record> const& records) {
  constexpr std::size_t recordsPerSeed = 48;
  std::string announcements;
  std::string seed = setup;
  std::size_t count = 0;
  for (Support::Record const& record : records) {
    bool const ofChild = record.header.auxiliary == Log::childAnnouncement;
    seed += Support::framed(ofChild && count % 4 == 3 ? enveloped(record) : record);
    if (ofChild || record.id() == Log::LogAttr::orphan) announcements += Support::framed(record);
    if (++count % recordsPerSeed == 0) save(folder, std::exchange(seed, setup + announcements));
  }
  save(folder, seed);
}

void saveConnectionSeeds(std::filesystem::path const& folder) {
  constexpr int mounts[] = {Victim::publishes, Victim::publishes | Victim::writable, 0, Victim::writable};
  for (std::uint8_t type = 0; type < Support::streamedTypes().size(); ++type) {
    for (int const mount : mounts) {
      for (int const layout : {0, int(Victim::external)}) {
        auto const options = std::uint8_t(mount | layout | Victim::filled);
        std::vector<Support::Record> records = honestSession(Victim(type, options, 0));
        // The large types have thousands, which are alike from mount to mount. One mount keeps them all.
        if (options != Victim::filled) records.resize(std::min<std::size_t>(records.size(), 90));
        saveSession(folder, {char(type), char(options), 0}, records);
      }
    }
  }
}

void saveTextSeeds(std::filesystem::path const& folder) {
  Support::Random random(0);
  for (std::size_t type = 0; type < Kiv::typeNodes().size(); ++type) {
    for (int count = 0; count < 8; ++count) {
      Kiv::Generic const value = Support::randomValue(random, *Kiv::typeNodes()[type]);
      save(folder, char(type) + (value ? value->strRep().stdString() : "None"));
    }
  }
}

/// Any bytes are a valid program.
void saveGenericSeeds(std::filesystem::path const& folder) {
  Support::Random random(0);
  for (int count = 0; count < 200; ++count) {
    std::string program(256, '\0');
    for (char& byte : program) byte = char(random.next());
    save(folder, program);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: makeSeeds DIRECTORY\n";
    return 2;
  }
  std::filesystem::path const top = argv[1];
  saveConnectionSeeds(top / "connection");
  saveTextSeeds(top / "text");
  saveGenericSeeds(top / "generic");
}
