#include "cli/CheckDeviceNet.h"

#include <utility>

#include "family/devicenet/DeviceNet.h"

namespace kp::cli {
namespace {

// A message of the window on one line: each run of line breaks becomes one blank.
std::string OneLine(const std::string& message) {
  std::string line;
  for (const char c : message) {
    const bool lineBreak = c == '\n' || c == '\r';
    if (!lineBreak) {
      line += c;
    } else if (line.empty() || line.back() != ' ') {
      line += ' ';
    }
  }
  return line;
}

}  // namespace

FileCheck CheckDeviceNetNetwork(const Workspace& project, const TextTable& texts) {
  PointTable table(DeviceNetNetworkSchema());
  TableDocument document(DeviceNetNetworkBinding(), {&table});
  document.Load(project.projectDir / kDeviceNetNetworkFile);
  FileCheck check = CheckDocument(document);
  if (check.outcome != FileCheck::Outcome::Passed) return check;
  return Failed(std::move(check), ValidateDeviceNetNetwork(table), texts);
}

FileCheck CheckDeviceNetOffsets(const Workspace& project, const TextTable& texts) {
  bool found = false;
  std::vector<TSlave_DN> slaves;
  std::optional<LoadError> error = ReadDeviceNetOffsets(project.projectDir / kDeviceNetOffsetsFile, slaves, &found);
  if (!found || error) return Check(found, error);
  // The offsets belong to the slaves of the network file, as the window reads them.
  Loaded<std::vector<TSlave_DN>> network = ReadDeviceNetSlaves(project.projectDir / kDeviceNetNetworkFile);
  if (!network) return Check(true, network.error());
  slaves = std::move(*network);
  error = ReadDeviceNetOffsets(project.projectDir / kDeviceNetOffsetsFile, slaves);
  if (error) return Check(true, error);
  if (const std::optional<OutputClash> clash = FindOutputClash(slaves)) {
    return {FileCheck::Outcome::Failed, OneLine(OutputClashMessage(texts, *clash)), {}};
  }
  return {};
}

}  // namespace kp::cli
