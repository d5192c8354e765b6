#pragma once

// The pieces of `kp40318 validate`: each file of a configuration is loaded the way its window loads it and
// checked with the window's OK rules. An editor's file joins the command with a check function of the shape
// of ProjectFile::check, listed in CmdValidate.cpp.

#include <optional>
#include <string>

#include "app/Workspace.h"
#include "base/XmlFile.h"
#include "lang/TextTable.h"
#include "table/TableDocument.h"

namespace kp::cli {

// What checking one file of a configuration gave.
struct FileCheck {
  enum class Outcome { Missing, Passed, Failed, Unreadable };
  Outcome outcome = Outcome::Passed;
  std::string text;  // Failed: the message of the window's error box; Unreadable: the loading fault
  std::string note;  // something the user should know although the file passed (printed on stderr)
};

// Missing when the file was not found, Unreadable with the fault, else Passed.
FileCheck Check(bool found, const std::optional<LoadError>& error);

// A loaded table document: Missing, Unreadable, or Passed with the capacity notice as the note.
FileCheck CheckDocument(const TableDocument& document);

// `check` turned into Failed with the message of the window's error box when there is a failure.
FileCheck Failed(FileCheck check, const std::optional<TableFailure>& failure, const TextTable& texts);

// One file of a configuration and the check its window makes.
struct ProjectFile {
  const char* name;
  FileCheck (*check)(const Workspace& project, const TextTable& texts);
};

}  // namespace kp::cli
