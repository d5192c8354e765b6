/*
 * Turns the result of loading a configuration file into a FileCheck for validate. A file not found
 * counts as Missing before any load error is considered, and a load error counts as Unreadable.
 * Only a passing table document gets the command-line capacity notice as its note. Failed changes
 * the outcome only when a failure exists and leaves the note in place.
 */
#include "cli/FileChecks.h"

#include <utility>

namespace kp::cli {

// The default FileCheck is Passed with empty text and note.
FileCheck Check(bool found, const std::optional<LoadError>& error) {
  if (!found) return {FileCheck::Outcome::Missing, {}, {}};
  if (error) return {FileCheck::Outcome::Unreadable, error->Message(), {}};
  return {};
}

FileCheck CheckDocument(const TableDocument& document) {
  const TableLoad& load = document.LastLoad();
  FileCheck check = Check(load.found, load.error);
  if (check.outcome == FileCheck::Outcome::Passed) {
    // A document with no capacity notice gets an empty note, which RunValidate does not print.
    check.note = document.CapacityNoticeFor(NoticeReader::CommandLine).value_or(std::string{});
  }
  return check;
}

FileCheck Failed(FileCheck check, const std::optional<TableFailure>& failure, const TextTable& texts) {
  if (failure) {
    check.outcome = FileCheck::Outcome::Failed;
    check.text = failure->error.Message(texts);
  }
  return check;
}

}  // namespace kp::cli
