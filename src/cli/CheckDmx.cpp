/*
 * Checks the DMX default-values file for validate, and provides OneLineMessage, which other checks
 * reuse to flatten their failure text onto one line.
 */
#include "cli/CheckDmx.h"

#include <string>
#include <utility>

#include "family/dmx/DmxDefaultValues.h"

namespace kp::cli {

FileCheck OneLineMessage(FileCheck check) {
  std::string line;
  line.reserve(check.text.size());
  for (std::size_t i = 0; i < check.text.size(); ++i) {
    const char c = check.text[i];
    // For CR LF the CR is skipped and the LF becomes the single blank. Only text is flattened;
    // note is left as it is.
    if (c == '\r' && i + 1 < check.text.size() && check.text[i + 1] == '\n') continue;
    line.push_back(c == '\r' || c == '\n' ? ' ' : c);
  }
  check.text = std::move(line);
  return check;
}

FileCheck CheckDmxDefaultValues(const Workspace& project, const TextTable& texts) {
  PointTable table(DmxSchema());
  // The row count comes from ParGen.xml and is set before loading.
  table.SetRowCount(DmxChannelCount(project.ParGenPath()));
  TableDocument document(DmxBinding(), {&table});
  document.Load(DmxDefaultValuesPath(project));
  FileCheck check = CheckDocument(document);
  if (check.outcome != FileCheck::Outcome::Passed) return check;
  return OneLineMessage(Failed(std::move(check), ValidateDmxDefaultValues(table), texts));
}

}  // namespace kp::cli
