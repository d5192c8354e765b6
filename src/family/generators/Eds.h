#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Expected.h"
#include "family/generators/GeneratorTime.h"

namespace kp {

class PointTable;

// The CANopen Electronic Data Sheet (EDS 4.0) of the sibling converter with a CANopen side: its fixed
// communication objects, per configured PDO a communication, a mapping and an application object, and one
// manufacturer object per object index of the SDO server table.

// One PDO row: its COB-ID (0 when not a number) and its bytes (8 when not a number).
struct EdsPdo {
  std::int32_t cobId = 0;
  std::int32_t dimension = 8;

  bool operator==(const EdsPdo&) const = default;
};

// One sub-index of an SDO server object.
struct SdoSubType {
  std::uint8_t Sub = 0;
  std::int32_t Quantity = 0;  // the row's bytes
  bool Readonly = false;      // a row of the read table
  std::string Mnemonic{};     // left empty

  bool operator==(const SdoSubType&) const = default;
};

// One object index of the SDO server table with its sub-indices, sorted by sub-index (stable).
struct SdoIndex {
  std::uint16_t Index = 0;
  std::vector<SdoSubType> Sub_Indexs{};

  bool operator==(const SdoIndex&) const = default;
};

struct EdsInput {
  std::vector<EdsPdo> receive;
  std::vector<EdsPdo> transmit;
  std::vector<SdoIndex> sdo;
};

// The name lists of the application variables hold 30 entries, the PDO tables' capacity: a PDO table is read
// up to that many rows, so a longer hand-edited table gives its first 30 PDOs.
inline constexpr std::size_t kEdsMaxPdos = 30;
// A PDO maps at most this many bytes into the file's one-byte sub-index counts; a larger hand-edited
// dimension counts as this many, a negative one as 0.
inline constexpr std::int32_t kEdsMaxDimension = 255;

// The index list from the first `readRows` rows of the server's read table, then the first `writeRows` of its
// write table: a new index is appended, a known one gets the sub-index; then every sub-index list is sorted.
std::vector<SdoIndex> BuildSdoIndexes(const PointTable& read, std::size_t readRows, const PointTable& write,
                                      std::size_t writeRows);

// Reads CANopen_PDO_Access.xml and CANopen_SDO_Server.xml of `projectDir`. A missing file gives no PDOs or
// no SDO objects; a file that is there but cannot be loaded gives its loading fault.
Expected<EdsInput, std::string> ReadEdsInput(const std::filesystem::path& projectDir);

// The file's text, lines ended by CR LF, with `at` as creation and modification time.
std::string EdsText(const EdsInput& input, const LocalMinute& at);

inline constexpr const char* kEdsFilter = "Electronic Data Sheet (*.eds)";

}  // namespace kp
