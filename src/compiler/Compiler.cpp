/*
 * Builds the converter's two bank images from a configuration's files and writes them.
 * ProjectFiles names the inputs and the bin folder. CompileProject resets the shared
 * CompilerState, loads the files into it and fills its image buffers. WriteBankFiles must come
 * after a compile that ran through, since it refuses while either image length is zero. The
 * message helpers phrase load failures, left-out rows and bank types for the user.
 */
#include "compiler/Compiler.h"

#include <fmt/format.h>

#include <string_view>

#include "app/Workspace.h"
#include "base/AtomicFile.h"
#include "compiler/BankImages.h"
#include "compiler/ProjectLoader.h"

namespace kp {

ProjectFiles ProjectFiles::InFolder(const std::filesystem::path& projectDir) {
  return {projectDir / kConfigurationFileNames[0], projectDir / kConfigurationFileNames[1],
          projectDir / kConfigurationFileNames[17], projectDir / "bin"};
}

ProjectFiles ProjectFiles::Of(const Workspace& workspace) {
  return {workspace.ParGenPath(), workspace.BACnetAccessPath(), workspace.KnxAccessPath(),
          workspace.projectDir / "bin"};
}

CompileResult CompileProject(const ProjectFiles& files, CompilerState& state) {
  // bankType is reset here because ResetDeviceConfig leaves it alone. The lengths are zeroed first
  // so that an abandoned compile leaves both images empty.
  state.bankType = -1;
  state.leftOut = {};
  state.bank1Length = 0;
  state.bank2Length = 0;
  ResetDeviceConfig(state);
  // Each and_then runs only after the loader before it succeeded. The first failing loader's error
  // is returned, and the later loaders never run.
  const Loaded<void> loaded = LoadParametersIntoConfig(files.parGen, state)
                                  .and_then([&] { return LoadBacnetPoints(files.bacnetAccess, state); })
                                  .and_then([&] { return LoadKnxPoints(files.knxAccess, state); });
  if (!loaded) return Unexpected(loaded.error());
  state.bank1Length = BuildBank1Image(state.config, state.bank1);
  // Bank 2 takes its BACnet entry count from the configuration record that Bank 1 is built from.
  state.bank2Length = BuildBank2Image(state.knx, state.bacnet, state.config.BacnetPointCount, state.bank2);
  // The bank type is returned unchecked; it may lie outside 0..2.
  return Compiled{state.bankType};
}

std::string CompileErrorMessage(const LoadError& error) {
  return fmt::format("The configuration cannot be compiled: {}. No bank file was written.", error.Message());
}

std::optional<std::string> WriteBankFiles(const CompilerState& state, const std::filesystem::path& binDir) {
  // A zero length means no compile has run, or the last one was abandoned.
  if (state.bank1Length == 0 || state.bank2Length == 0) return std::string("There are no compiled images to write.");
  std::error_code dirError;
  // The error of creating the directory is not checked.
  std::filesystem::create_directory(binDir, dirError);
  const auto bytes = [](std::span<const std::uint8_t> image) {
    return std::string_view(reinterpret_cast<const char*>(image.data()), image.size());
  };
  // The two images are one configuration: both are written in full before either replaces its file, and
  // Bank 1, which counts the entries of Bank 2, is renamed last.
  const FileToWrite pair[] = {{binDir / kBank2FileName, bytes(Bank2Image(state))},
                              {binDir / kBank1FileName, bytes(Bank1Image(state))}};
  return WriteFilesAtomically(pair, Durability::Rebuildable);
}

// Each non-zero count adds one line ending in a newline, in the order KNX, BACnet, destination.
// Three zero counts give "".
std::string LeftOutMessage(const LeftOut& leftOut) {
  std::string message;
  // For example, 1 gives "row" and 3 gives "rows".
  const auto plural = [](std::uint32_t n) { return n == 1 ? "row" : "rows"; };
  if (leftOut.knxRows != 0) {
    message += fmt::format("KNX point table: {} {} left out; the converter holds {} KNX points.\n", leftOut.knxRows,
                           plural(leftOut.knxRows), kKnxPointCapacity);
  }
  if (leftOut.bacnetRows != 0) {
    message +=
        fmt::format("BACnet point table: {} {} left out; the converter holds {} BACnet points (read rows first).\n",
                    leftOut.bacnetRows, plural(leftOut.bacnetRows), kBacnetPointCapacity);
  }
  if (leftOut.destinationRows != 0) {
    message += fmt::format(
        "BACnet point table: {} {} with more than eight destination address values; only the first eight "
        "were compiled.\n",
        leftOut.destinationRows, plural(leftOut.destinationRows));
  }
  return message;
}

const char* BankTypeName(BankType type) {
  // The cases 0 to 2 match IsValidBankType. Every other value, including -1, falls to the default.
  switch (type) {
    case 0:
      return "BACnet/IP";
    case 1:
      return "BACnet MS/TP";
    case 2:
      return "third BACnet type";
    default:
      return "not a valid bank type";
  }
}

}  // namespace kp
