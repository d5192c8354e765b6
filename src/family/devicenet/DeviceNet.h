#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/Expected.h"
#include "base/XmlFile.h"
#include "table/PointTable.h"
#include "table/TableDocument.h"

namespace kp {

class TextTable;

// The DeviceNet side of the sibling converter that is a DeviceNet master: the network (the slaves with their
// input and output sizes, DeviceNet_Master_Network.xml) and where every input and output byte of every slave
// lies in the exchange memory (DeviceNet_Master_Define_Offset.xml).

inline constexpr const char* kDeviceNetNetworkFile = "DeviceNet_Master_Network.xml";
inline constexpr const char* kDeviceNetOffsetsFile = "DeviceNet_Master_Define_Offset.xml";

// ---- Network table ----------------------------------------------------------------------------------------

struct DeviceNetColumn {
  enum : std::size_t { Id, ByteIn, ByteOut, Mnemonic, Count };  // Id is the key
};

inline constexpr std::size_t kDeviceNetSlaves = 64;

const TableSchema& DeviceNetNetworkSchema();
const XmlBinding& DeviceNetNetworkBinding();

// ID 0 .. 63, N Byte IN and N Byte OUT 0 .. 65535.
std::optional<RuleError> ValidateDeviceNetRow(RowRef row);
std::optional<TableFailure> ValidateDeviceNetNetwork(const PointTable& table);

// ---- Offsets ----------------------------------------------------------------------------------------------

// The offset of a byte that is not passed to the exchange memory.
inline constexpr const char* kNoOffset = "None";
inline constexpr std::int32_t kDeviceNetLastOffset = 1439;

// One slave of the network and the place of each of its bytes: an offset text ("None" or 0 .. 1439) and a
// mnemonic per input byte and per output byte.
struct TSlave_DN {
  std::int32_t ID = 0;
  std::int32_t ByteIN = 0;
  std::int32_t ByteOUT = 0;
  std::string cells[DeviceNetColumn::Count];  // the network row as its file holds it
  std::vector<std::string> SL_ByteIN, SL_ByteOUT;
  std::vector<std::string> SL_ByteIN_M, SL_ByteOUT_M;
};

// The slaves of the network file, one per row, every offset "None" and every mnemonic empty. A missing file
// gives no slaves. A row whose ID is not a number, or whose byte counts are not numbers 0 .. 65535, cannot
// be taken: the file is refused with the row named.
Loaded<std::vector<TSlave_DN>> ReadDeviceNetSlaves(const std::filesystem::path& network, bool* found = nullptr);

// Gives the slaves the offsets and mnemonics of the offsets file: the i-th Nodo_DNET belongs to the i-th slave
// (further ones are dropped), its j-th ByteIN / ByteOUT row to byte j when the slave has that byte. A
// missing file changes nothing.
std::optional<LoadError> ReadDeviceNetOffsets(const std::filesystem::path& offsets, std::vector<TSlave_DN>& slaves,
                                              bool* found = nullptr);

// Writes the offsets file from the slaves, atomically. An error text on failure.
std::string DeviceNetOffsetsXml(const std::vector<TSlave_DN>& slaves);
std::optional<std::string> SaveDeviceNetOffsets(const std::filesystem::path& offsets,
                                                const std::vector<TSlave_DN>& slaves);

// Two output bytes on one byte of the exchange memory: the first one recorded and the one found on it.
// Byte numbers count from 0, as the byte grids show them.
struct OutputClash {
  std::int32_t firstId = 0;
  std::size_t firstByte = 0;
  std::int32_t secondId = 0;
  std::size_t secondByte = 0;

  bool operator==(const OutputClash&) const = default;
};

// The first output byte whose offset (a number 0 or greater) an earlier output byte already uses, walking the
// slaves and their output bytes in order. Input bytes may share offsets.
std::optional<OutputClash> FindOutputClash(const std::vector<TSlave_DN>& slaves);

// Text 1619, a line feed and a carriage return, then "(First ID = 3 Byte = 0, Second ID = 4 Byte = 2)".
std::string OutputClashMessage(const TextTable& texts, const OutputClash& clash);

}  // namespace kp
