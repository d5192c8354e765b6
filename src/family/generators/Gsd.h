#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/Expected.h"

namespace kp {

// The PROFIBUS GSD file (revision 5) of the sibling converter with a DP slave side: a modular slave whose
// input and output data are cut into modules of at most 64 bytes.

// The data lengths as the master sees them.
struct GsdLengths {
  std::int32_t input = 0;   // I: the bytes the master reads (ParGen.xml PROFIBUS_Slave_NB_OUT)
  std::int32_t output = 0;  // O: the bytes the master writes (ParGen.xml PROFIBUS_Slave_NB_IN)

  bool operator==(const GsdLengths&) const = default;
};

// The largest length written: a hand-edited larger one would produce millions of modules.
inline constexpr std::int32_t kGsdMaxLength = 65535;

// Why the lengths cannot be read.
enum class GsdReadFault {
  NoParGen,    // ParGen.xml does not exist (text 2404)
  Unreadable,  // it exists but cannot be loaded (message: the loading fault)
  TooLong,     // a length above kGsdMaxLength (message: GsdTooLongMessage)
};
struct GsdReadError {
  GsdReadFault fault = GsdReadFault::NoParGen;
  std::string message{};  // the loading fault or the length message; empty for NoParGen
};

// The lengths from ParGen.xml of `projectDir`: each element's text by the number rule, 0 when missing or not a
// number.
Expected<GsdLengths, GsdReadError> ReadGsdLengths(const std::filesystem::path& projectDir);

// The message for a length above the largest one.
std::string GsdTooLongMessage(std::int32_t input, std::int32_t output);

// The file's text, lines ended by CR LF.
std::string GsdText(const GsdLengths& lengths);

// The name the file is saved under: `chosen` when it ends in ".gsd" in any letter case, else with ".gsd"
// appended.
std::string GsdFileName(std::string_view chosen);

inline constexpr const char* kGsdFilter = "Generic Station Description (*.gsd)";
inline constexpr std::int32_t kTextNoParGenForGsd = 2404;
inline constexpr std::int32_t kTextGsdExists = 2403;

}  // namespace kp
