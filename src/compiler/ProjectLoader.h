#pragma once

// The three loaders that fill the compiler's working state from the files of a configuration, read from
// disk and independently of the editor windows: the communication parameters (ParGen.xml), the BACnet point
// table (BACnet_Master_Access.xml) and the KNX point table (KNX_SetAccess.xml). A missing file is not an
// error; a file that cannot be read or parsed, a point-table file without its section, or a compiled KNX row
// without a required attribute is.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "compiler/DeviceConfig.h"

namespace kp {

// Why a compile was abandoned: the file, where in it, and the cause.
struct CompileError {
  std::filesystem::path file;
  std::string section;   // the section of a point-table file, or empty
  std::size_t row = 0;   // the row within `section`, counted from 1; 0 when the fault is not in a row
  std::size_t line = 0;  // the line of the file for XML syntax errors; 0 when not known
  std::string cause;

  // "FILE, SECTION row N: CAUSE" (or "FILE: line N: CAUSE", "FILE: CAUSE").
  std::string Where() const;
  // The complete message for the user, saying that no bank file was written.
  std::string Message() const;
};

// Stores the loaders' constants, sets `bankType` (0 when the file is missing) and fills the general fields
// of the configuration record.
std::optional<CompileError> LoadParametersIntoConfig(const std::filesystem::path& parGen, CompilerState& state);

// Fills the BACnet point table from the sections BACnet_Read and then BACnet_Write (every row whose Enable
// is not "N"); needs `bankType`. Rows beyond the table's 1024 entries are counted in `leftOut`.
std::optional<CompileError> LoadBacnetPoints(const std::filesystem::path& bacnetAccess, CompilerState& state);

// Fills the KNX point table from the section KNX_in_Write (rows whose Enable is "Y" or absent). Rows beyond
// the table's 512 entries are counted in `leftOut`.
std::optional<CompileError> LoadKnxPoints(const std::filesystem::path& knxAccess, CompilerState& state);

}  // namespace kp
