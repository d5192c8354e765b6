#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "params/ParGen.h"
#include "table/PointTable.h"
#include "table/TableDocument.h"

namespace kp {

// The BACnet point table: the objects the converter reads from BACnet devices (the read table) and writes
// to them (the write table), 512 rows each, stored in BACnet_Master_Access.xml under BACnet_Read and
// BACnet_Write. Every cell is text, stored exactly as entered.

// The BACnet type of the communication parameters (BACnet_Master_Type, kBacnetIp or kBacnetMstp) decides how
// a row's device address is written and which column is the key of a row.

struct BacnetReadColumn {
  enum : std::size_t {
    Enable,
    Address,  // the key with BACnet/IP and MS/TP
    ObjectType,
    Instance,
    Property,
    NumByte,
    EnableDestination,
    DestinationNetwork,
    DestinationLength,
    DestinationAddress,
    PollTime,
    MaxError,
    Position,
    StartBit,
    Mnemonic,
    Count
  };
};

struct BacnetWriteColumn {
  enum : std::size_t {
    Enable,
    Address,
    ObjectType,
    DataType,
    Instance,
    Property,
    Priority,
    NumByte,
    EnableDestination,
    DestinationNetwork,
    DestinationLength,
    DestinationAddress,
    OnChange,
    OnTimer,
    PollTime,
    MaxError,
    Position,
    StartBit,
    Mnemonic,
    Count
  };
};

inline constexpr std::size_t kBacnetRows = 512;
// Byte addresses of the exchange memory that the Position lists offer.
inline constexpr int kBacnetLastPosition = 1439;

// ---- Vocabulary -------------------------------------------------------------------------------------------

// An object type the table names. `readBytes` is the byte count of its Present Value that the read table's
// hint shows (-1: none); `writeDataType` the data type a write row with Present Value must have (nullptr:
// none is accepted).
struct BacnetObjectType {
  const char* name;
  std::int32_t code;  // the BACnet object type
  bool writeAccepted;
  bool writeListed;
  const char* writeDataType;
  int readBytes;
};

// In the order of the read table's list; the write table's list shows those with `writeListed`, in this order.
inline constexpr std::array<BacnetObjectType, 15> kBacnetObjectTypes = {{
    {"Accumulator", 23, false, false, nullptr, 4},
    {"Multi-State Input", 13, false, false, nullptr, 4},
    {"Multi-State Output", 14, true, true, "Unsigned Int", 4},
    {"Multi-State Value", 19, true, true, "Unsigned Int", -1},
    {"Analog Input", 0, false, false, nullptr, 4},
    {"Analog Output", 1, true, true, "Real", 4},
    {"Analog Value", 2, true, true, "Real", -1},
    {"Binary Input", 3, false, false, nullptr, 1},
    {"Binary Output", 4, true, true, "Enumerated", 1},
    {"Binary Value", 5, true, true, "Enumerated", -1},
    {"Integer Value", 45, true, true, "Signed Int", 4},
    {"Large Analog Value", 46, true, true, "Double", 8},
    {"Positive Integer Value", 48, true, true, "Unsigned Int", 4},
    {"Life Safety Point", 21, true, false, nullptr, -1},
    {"Life Safety Zone", 22, true, false, nullptr, -1},
}};

// For which object types a property is accepted in the read table.
enum class PropertyScope {
  Every,
  NotMultiStateOrBinary,  // every object type but the Multi-State and Binary ones
  Accumulator,
  Binary,      // Binary Input, Output, Value
  MultiState,  // Multi-State Input, Output, Value
};

// A property the table names, with its identifier in parentheses; `readBytes` is the read hint (for Present
// Value it depends on the object type, see BacnetObjectType).
struct BacnetProperty {
  const char* name;
  std::int32_t code;  // the property identifier
  PropertyScope scope;
  int readBytes;
};

inline constexpr std::array<BacnetProperty, 10> kBacnetProperties = {{
    {"Present Value (85)", 85, PropertyScope::Every, -1},
    {"Object Identifier (75)", 75, PropertyScope::Every, 4},
    {"Units (117)", 117, PropertyScope::NotMultiStateOrBinary, 4},
    {"Scale (187)", 187, PropertyScope::Accumulator, 1},
    {"PreScale (185)", 185, PropertyScope::Accumulator, 5},
    {"Polarity (84)", 84, PropertyScope::Binary, 1},
    {"Event State (36)", 36, PropertyScope::Every, 4},
    {"Status Flags (111)", 111, PropertyScope::Every, 1},
    {"Object Type (79)", 79, PropertyScope::Every, 2},
    {"Number of States (74)", 74, PropertyScope::MultiState, 4},
}};
inline constexpr std::string_view kPresentValue = "Present Value (85)";

// A data type of the write table: its application tag and the largest NByte it allows.
struct BacnetDataType {
  const char* name;
  std::int32_t code;  // the BACnet application tag
  int largestNByte;
};

inline constexpr std::array<BacnetDataType, 13> kBacnetDataTypes = {{
    {"Null", 0, 0},
    {"Boolean", 1, 1},
    {"Unsigned Int", 2, 4},
    {"Signed Int", 3, 4},
    {"Real", 4, 4},
    {"Double", 5, 8},
    {"Octet String", 6, 255},
    {"Character String", 7, 255},
    {"Bit String", 8, 120},
    {"Enumerated", 9, 4},
    {"Date", 10, 4},
    {"Time", 11, 4},
    {"Object ID", 12, 4},
}};
// The NByte limit of a Data Type cell that names none of the data types.
inline constexpr int kUnknownDataTypeLargestNByte = 255;

// The destination address forms of the D Len list.
inline constexpr std::array<const char*, 11> kBacnetDestinationLengths = {"1",  "2",  "6",  "M1", "M2", "M3",
                                                                          "M4", "M5", "M6", "M7", "M8"};

// Vendor-specific ranges accepted in place of a name.
inline constexpr std::int32_t kVendorObjectTypeFirst = 128;
inline constexpr std::int32_t kVendorObjectTypeLast = 1023;
inline constexpr std::int32_t kVendorPropertyFirst = 512;
inline constexpr std::int32_t kVendorPropertyLast = 4184303;

// Lookups by name: without surrounding blanks and without regard to letter case. nullptr for no name.
const BacnetObjectType* FindBacnetObjectType(std::string_view text);
const BacnetObjectType* FindBacnetObjectTypeByCode(std::int32_t code);
const BacnetProperty* FindBacnetProperty(std::string_view text);
const BacnetDataType* FindBacnetDataType(std::string_view text);
// True when `text` without blanks is `name` in any letter case.
bool IsBacnetName(std::string_view text, std::string_view name);

// The object type cell as a vendor-specific number 128..1023, else nothing.
std::optional<std::int32_t> VendorObjectType(std::string_view text);
// True when a property is accepted in the read table for the object type named by `objectType`.
bool ReadPropertyAccepted(std::string_view objectType, std::string_view property);
// True when a property is accepted in the write table.
bool WritePropertyAccepted(std::string_view property);
// The NByte limit of a Data Type cell.
int LargestNByte(std::string_view dataType);

// The read table's hint over a Property cell: the bytes of the property's value, or nothing where the table
// gives no count (a vendor-specific property or object type, a Present Value without a count, a property not
// accepted for the object type, an empty cell).
std::optional<int> ReadPropertyBytes(std::string_view objectType, std::string_view property);

// ---- Tables and file --------------------------------------------------------------------------------------

const TableSchema& BacnetReadSchema();
const TableSchema& BacnetWriteSchema();
const XmlBinding& BacnetAccessBinding();

// The key column of both tables under a BACnet type: the address with BACnet/IP and MS/TP, else Object Type.
std::size_t BacnetKeyColumn(int bacnetType);

// The two tables of the window, keyed for one BACnet type.
struct BacnetAccessTable {
  BacnetAccessTable();
  explicit BacnetAccessTable(int bacnetType);

  // Sets the BACnet type and with it the key column of both tables.
  void SetBacnetType(int type);
  int BacnetType() const { return bacnetType_; }

  PointTable read;
  PointTable write;

 private:
  int bacnetType_ = kBacnetIp;
};

// Loads both tables: every row reset first (Enable "Y", every other cell empty); a missing attribute gives
// Enable "Y", Enable_Destination, OnChange and OnTimer "N", anything else the empty text. Both sections must
// be present; a missing file is two empty tables.
TableLoad LoadBacnetAccess(const std::filesystem::path& file, BacnetAccessTable& tables);
// Writes the rows of both tables up to the first row with an empty key, every attribute in its order.
std::optional<std::string> SaveBacnetAccess(const std::filesystem::path& file, const BacnetAccessTable& tables);

// The BACnet type from ParGen.xml: the text of BACnet_Master_Type read by BacnetTypeOf (params/ParGen.h);
// nothing when the file or the element cannot be read.
std::optional<int> ReadBacnetType(const std::filesystem::path& parGen);

// ---- Validation -------------------------------------------------------------------------------------------

// The first failing rule of a row, or nothing; rows whose Enable is not "Y" pass.
std::optional<RuleError> ValidateBacnetReadRow(RowRef row, int bacnetType);
std::optional<RuleError> ValidateBacnetWriteRow(RowRef row, int bacnetType);
// The read table, then the write table, from row 1 up to the first empty key: the first failure, with the
// "Error in Read, row " or "Error in Write, row " prefix.
std::optional<RowError> ValidateBacnetAccess(const BacnetAccessTable& tables);
// The same with the table that failed: 0 the read table, 1 the write table.
std::optional<TableFailure> ValidateBacnetAccessTables(const BacnetAccessTable& tables);

// The destination fields of a row whose En Dest is "Y"; `write` selects the write table's message indices.
std::optional<RuleError> ValidateBacnetDestination(std::string_view network, std::string_view length,
                                                   std::string_view address, bool write);

}  // namespace kp
