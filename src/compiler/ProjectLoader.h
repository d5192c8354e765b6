#pragma once

// The three loaders that fill the compiler's working state from the files of a configuration, read from
// disk and independently of the editor windows: the communication parameters (ParGen.xml), the BACnet point
// table (BACnet_Master_Access.xml) and the KNX point table (KNX_SetAccess.xml). The files are read through
// the ground's XML reader (byte-order mark, UTF-16, Windows-1252), and the element and attribute names are
// those the editors write: the element list of params/ParGen.h and the columns of the table schemas. A
// missing file is not an error; a file that cannot be read or parsed (Unreadable, NotWellFormed), a
// point-table file without its section (MissingSection), or a compiled KNX row without a required attribute
// (MissingAttribute) is.

#include <filesystem>

#include "base/XmlFile.h"
#include "compiler/DeviceConfig.h"

namespace kp {

// Stores the loaders' constants, sets `bankType` (0 when the file is missing) and fills the general fields
// of the configuration record.
Loaded<void> LoadParametersIntoConfig(const std::filesystem::path& parGen, CompilerState& state);

// Fills the BACnet point table from the sections BACnet_Read and then BACnet_Write (every row whose Enable
// is not "N"); needs `bankType`. Rows beyond the table's 1024 entries are counted in `leftOut`.
Loaded<void> LoadBacnetPoints(const std::filesystem::path& bacnetAccess, CompilerState& state);

// Fills the KNX point table from the section KNX_in_Write (rows whose Enable is "Y" or absent). Rows beyond
// the table's 512 entries are counted in `leftOut`.
Loaded<void> LoadKnxPoints(const std::filesystem::path& knxAccess, CompilerState& state);

}  // namespace kp
