/*
 * Checks the three CANopen access files for validate. Each check loads the two tables of its
 * access kind into one TableDocument from the project folder, stops at any outcome other than
 * Passed, and otherwise runs the OK validation over both tables.
 */
#include "cli/CheckCanopen.h"

#include <utility>

#include "family/canopen/CanopenAccess.h"

namespace kp::cli {
namespace {

FileCheck CheckCanopen(CanopenAccess access, const Workspace& project, const TextTable& texts) {
  CanopenTables tables(access);
  TableDocument document(CanopenBinding(access), {&tables.first, &tables.second});
  document.Load(project.projectDir / CanopenFile(access));
  FileCheck check = CheckDocument(document);
  // A missing file or a load fault is returned unvalidated, with its text not flattened.
  if (check.outcome != FileCheck::Outcome::Passed) return check;
  return Failed(std::move(check), ValidateCanopenTables(tables), texts);
}

}  // namespace

FileCheck CheckCanopenSdoServer(const Workspace& project, const TextTable& texts) {
  return CheckCanopen(CanopenAccess::SdoServer, project, texts);
}

FileCheck CheckCanopenSdoClient(const Workspace& project, const TextTable& texts) {
  return CheckCanopen(CanopenAccess::SdoClient, project, texts);
}

FileCheck CheckCanopenPdoAccess(const Workspace& project, const TextTable& texts) {
  return CheckCanopen(CanopenAccess::Pdo, project, texts);
}

}  // namespace kp::cli
