/*
 * Checks the NMEA 2000 and J1939 parameter-group tables for validate through one template. Each
 * declared table supplies its schema, its binding and its file name, and the receive or transmit
 * validator is passed in alongside it.
 */
#include "cli/CheckNmeaJ1939.h"

#include <utility>

#include "family/j1939/J1939Tables.h"
#include "family/nmea/Nmea2000Tables.h"

namespace kp::cli {
namespace {

// Loads a declared table from the configuration as its window does and runs its OK rules.
template <typename Declaration, typename Validate>
FileCheck CheckPgnTable(const PgnTable<Declaration>& declared, Validate validate, const Workspace& project,
                        const TextTable& texts) {
  // The file is found relative to the project folder through the declaration's file name. The
  // validator receives both the declaration and the loaded table. It runs only when CheckDocument
  // reports Passed.
  PointTable table(declared.schema);
  TableDocument document(declared.binding, {&table});
  document.Load(project.projectDir / declared.declaration.file);
  FileCheck check = CheckDocument(document);
  if (check.outcome != FileCheck::Outcome::Passed) return check;
  return Failed(std::move(check), validate(declared, table), texts);
}

}  // namespace

FileCheck CheckNmea2000Receive(const Workspace& project, const TextTable& texts) {
  return CheckPgnTable(Nmea2000ReceiveTable(), ValidatePgnReceive, project, texts);
}

FileCheck CheckNmea2000Transmit(const Workspace& project, const TextTable& texts) {
  return CheckPgnTable(Nmea2000TransmitTable(), ValidatePgnTransmit, project, texts);
}

FileCheck CheckJ1939Receive(const Workspace& project, const TextTable& texts) {
  return CheckPgnTable(J1939ReceiveTable(), ValidatePgnReceive, project, texts);
}

FileCheck CheckJ1939Transmit(const Workspace& project, const TextTable& texts) {
  return CheckPgnTable(J1939TransmitTable(), ValidatePgnTransmit, project, texts);
}

}  // namespace kp::cli
