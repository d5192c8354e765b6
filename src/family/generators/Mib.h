#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/Expected.h"

namespace kp {

// The SNMP MIB module of the family's converters with an SNMP agent: the fixed objects, the read and write
// value objects of the enabled rows of the trap table and one trap object per read value.

// One value object: its description (may be empty) and whether it is an integer (else an octet string).
struct MibValue {
  std::string description{};
  bool integer = false;

  bool operator==(const MibValue&) const = default;
};

struct MibValues {
  std::vector<MibValue> read;   // at most kMibMaxValues
  std::vector<MibValue> write;  // at most kMibMaxValues
};

inline constexpr std::size_t kMibMaxValues = 256;

// Reads SNMP_Trap.xml of `projectDir`: the enabled rows of each table in order (Enable "Y" in any letter case;
// a row without Enable does not count), "Int" in any letter case an integer. A missing file gives no values;
// a file that is there but cannot be loaded gives its loading fault.
Expected<MibValues, std::string> ReadMibValues(const std::filesystem::path& projectDir);

// The module's text, one line per "\n".
std::string MibText(const MibValues& values);

inline constexpr const char* kMibFilter = "Management Information Base (*.mib)";
inline constexpr std::int32_t kTextMibExists = 2405;

}  // namespace kp
