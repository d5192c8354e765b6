#pragma once

// The device image compiler: compiles the three files of a configuration into Bank 1 and Bank 2 and writes
// them as bin/bank1.bin and bin/bank2.bin. "Update Device" and `kp40318 compile` both run
// CompileProject, then WriteBankFiles.

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "base/XmlFile.h"
#include "compiler/DeviceConfig.h"

namespace kp {

struct Workspace;

// The files a compile reads and the folder it writes the images to.
struct ProjectFiles {
  std::filesystem::path parGen;
  std::filesystem::path bacnetAccess;
  std::filesystem::path knxAccess;
  std::filesystem::path binDir;

  // The files of the configuration folder `projectDir`.
  static ProjectFiles InFolder(const std::filesystem::path& projectDir);
  // The files of the workspace's open configuration.
  static ProjectFiles Of(const Workspace& workspace);
};

inline constexpr const char* kBank1FileName = "bank1.bin";
inline constexpr const char* kBank2FileName = "bank2.bin";

// What a compile that ran through gives besides the images in the state.
struct Compiled {
  BankType bankType = 0;
};

// The outcome of a compile: what it gave, or the file fault that abandoned it (the images are then empty).
using CompileResult = Loaded<Compiled>;

// The message for the user about an abandoned compile: "The configuration cannot be compiled: Cannot load
// FILE: WHERE: WHAT. No bank file was written."
std::string CompileErrorMessage(const LoadError& error);

// True for the bank types the converter accepts (0 BACnet/IP, 1 MS/TP, 2).
inline bool IsValidBankType(BankType type) { return type >= 0 && type <= 2; }

// Resets the state, runs the three loaders in order and builds both images into the state. Rows beyond the
// tables' capacity are left out and counted in `state.leftOut`.
CompileResult CompileProject(const ProjectFiles& files, CompilerState& state);

// The images of the last compile (empty after an abandoned compile).
inline std::span<const std::uint8_t> Bank1Image(const CompilerState& state) {
  return std::span(state.bank1).first(state.bank1Length);
}
inline std::span<const std::uint8_t> Bank2Image(const CompilerState& state) {
  return std::span(state.bank2).first(state.bank2Length);
}

// Writes bank1.bin and bank2.bin into `binDir` (created when missing) as a pair: both images are written to
// temporary files first, and only when both are complete are they renamed over the old files (Bank 2, then
// Bank 1). When either cannot be written, neither file changes; returns the error texts of those that
// failed, or nothing. The images are derived from the configuration and rebuilt by every compile, so they
// are renamed into place without a flush to disk.
std::optional<std::string> WriteBankFiles(const CompilerState& state, const std::filesystem::path& binDir);

// A message for the user about the rows a compile left out, or "" when none were.
std::string LeftOutMessage(const LeftOut& leftOut);

// "BACnet/IP", "BACnet MS/TP", "third BACnet type" or "not a valid bank type".
const char* BankTypeName(BankType type);

}  // namespace kp
