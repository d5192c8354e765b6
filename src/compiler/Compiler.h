#pragma once

// The device image compiler: compiles the three files of a configuration into Bank 1 and Bank 2 and writes
// them as bin/bank1.bin and bin/bank2.bin. "Update Device" and `kp40318 compile` both run
// CompileProject, then WriteBankFiles.

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "compiler/DeviceConfig.h"
#include "compiler/ProjectLoader.h"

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

// The outcome of a compile: the bank type, or the error that abandoned it (the images are then empty).
struct CompileResult {
  BankType bankType = -1;
  std::optional<CompileError> error;

  bool Abandoned() const { return error.has_value(); }
};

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

// Writes bank1.bin and bank2.bin into `binDir` (created when missing), each file replaced atomically. Both
// files are attempted; returns the error texts of those that failed, or nothing.
std::optional<std::string> WriteBankFiles(const CompilerState& state, const std::filesystem::path& binDir);

// A message for the user about the rows a compile left out, or "" when none were.
std::string LeftOutMessage(const LeftOut& leftOut);

// "BACnet/IP", "BACnet MS/TP", "third BACnet type" or "not a valid bank type".
const char* BankTypeName(BankType type);

}  // namespace kp
