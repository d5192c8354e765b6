// The exchange-memory map of the largest configuration: 512 KNX rows and 1024 BACnet rows (512 read, 512
// write), every one paired with a row of the other side, as the window and `kp40318 memory-map` build it
// from loaded tables; and the arrangement of the BACnet rows of that configuration after an import that packed
// both BACnet tables from byte 0.
#include <benchmark/benchmark.h>

#include <string>

#include "knx/KnxAccess.h"
#include "memmap/Arrange.h"
#include "memmap/MemoryMap.h"

namespace {

using R = kp::BacnetReadColumn;
using W = kp::BacnetWriteColumn;
using K = kp::KnxColumn;

// Read rows on bytes 0..511 and write rows on bytes 512..1023, one byte each (or, `packedFromZero`, both
// tables from byte 0, as an import places them); KNX rows of two bytes over bytes 0..1023.
struct MaximalConfiguration {
  explicit MaximalConfiguration(bool packedFromZero = false) {
    for (std::size_t row = 0; row < kp::kBacnetRows; ++row) {
      const std::string address = "192.168.0." + std::to_string(row % 250 + 1);
      Place(bacnet.read, row, address, std::to_string(row), R::Address, R::Position, R::StartBit, R::NumByte);
      Place(bacnet.write, row, address, std::to_string(packedFromZero ? row : row + 512), W::Address, W::Position,
            W::StartBit, W::NumByte);
    }
    for (std::size_t row = 0; row < kp::kKnxRows; ++row) {
      knx.SetCell(row, K::SourceAddress, "1.1.1");
      knx.SetCell(row, K::Position, std::to_string(row * 2));
      knx.SetCell(row, K::BitMode, "No");
      knx.SetCell(row, K::Length, "2");
    }
  }

  // One BACnet row of one byte at `position`, in the columns of its table.
  static void Place(kp::PointTable& table, std::size_t row, const std::string& address, const std::string& position,
                    std::size_t addressColumn, std::size_t positionColumn, std::size_t startBitColumn,
                    std::size_t numByteColumn) {
    table.SetCell(row, addressColumn, address);
    table.SetCell(row, positionColumn, position);
    table.SetCell(row, startBitColumn, "0");
    table.SetCell(row, numByteColumn, "1");
  }

  kp::BacnetAccessTable bacnet{kp::kBacnetIp};
  kp::PointTable knx{kp::KnxWriteSchema()};
};

void BM_MemoryMapMaximal(benchmark::State& state) {
  const MaximalConfiguration configuration;
  for (auto _ : state) {
    kp::MemoryMap map =
        kp::BuildMemoryMap({&configuration.bacnet.read, &configuration.bacnet.write, &configuration.knx});
    benchmark::DoNotOptimize(map);
  }
}
BENCHMARK(BM_MemoryMapMaximal)->Unit(benchmark::kMicrosecond);

void BM_ArrangeImportedMaximal(benchmark::State& state) {
  const MaximalConfiguration configuration(true);
  for (auto _ : state) {
    kp::BacnetAccessTable tables = configuration.bacnet;
    const kp::Arrangement arrangement = kp::ArrangeBacnet(tables, {.separateReadWrite = true});
    benchmark::DoNotOptimize(arrangement);
  }
}
BENCHMARK(BM_ArrangeImportedMaximal)->Unit(benchmark::kMicrosecond);

}  // namespace
