/*
 * Checks SNMP_Trap.xml for validate. The read and write tables are loaded into one document and
 * validated together only after a passed load, with the failure text flattened by OneLineMessage.
 */
#include "cli/CheckSnmp.h"

#include <utility>

#include "cli/CheckDmx.h"
#include "family/snmp/SnmpTrapAccess.h"

namespace kp::cli {

FileCheck CheckSnmpTrapAccess(const Workspace& project, const TextTable& texts) {
  PointTable read(SnmpReadSchema());
  PointTable write(SnmpWriteSchema());
  TableDocument document(SnmpTrapBinding(), {&read, &write});
  document.Load(SnmpTrapPath(project));
  FileCheck check = CheckDocument(document);
  if (check.outcome != FileCheck::Outcome::Passed) return check;
  return OneLineMessage(Failed(std::move(check), ValidateSnmpTrapAccess(read, write), texts));
}

}  // namespace kp::cli
