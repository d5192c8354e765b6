/*
 * Checks the CAN frame files and frame-info files of a workspace for the validate command,
 * returning each result as a FileCheck whose texts are put on one line. For a frame file, the name
 * of the root element decides between the access-table layout and the frame-list layout. The
 * chosen table is loaded through a TableDocument and checked for load faults by CheckDocument.
 * Only a load that passes is handed to the validator of that layout. An info file is loaded
 * together with its frame list and then searched for a position clash.
 */
#include "cli/CheckCan.h"

#include <algorithm>
#include <pugixml.hpp>
#include <utility>

#include "family/can/CanAccess.h"
#include "family/can/CanFrames.h"

namespace kp::cli {
namespace {

// A message as one line: each line break (CR, LF or CR LF) printed as one blank.
std::string OneLine(const std::string& text) {
  std::string line;
  line.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR directly followed by LF is skipped, so the pair gives one blank ("a\r\nb" gives "a b").
    // Each lone CR or LF gives its own blank, so "a\n\nb" gives "a  b" with two blanks.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    line.push_back(text[i] == '\r' || text[i] == '\n' ? ' ' : text[i]);
  }
  return line;
}

// Only the failure text and the note are flattened; the outcome is kept as it is.
FileCheck OneLine(FileCheck check) {
  check.text = OneLine(check.text);
  check.note = OneLine(check.note);
  return check;
}

// The name of the file's root element; empty when it cannot be read (the loading then reports why).
std::string RootName(const std::filesystem::path& file) {
  pugi::xml_document doc;
  // Any read or parse error gives an empty name here, and the loading that follows reports the
  // fault. The file is therefore parsed twice: once here for its root, and again by Load.
  if (ReadXmlFile(file, doc).error) return {};
  return RootOf(doc).name();
}

FileCheck CheckFrames(const Workspace& project, const TextTable& texts, CanDirection direction) {
  const std::filesystem::path file = CanFramesPath(project, direction);
  const bool receive = direction == CanDirection::Receive;
  const XmlBinding& access = receive ? CanReceiveAccessBinding() : CanTransmitAccessBinding();
  // A root equal to the access binding's root selects the access schema of this direction; any
  // other root, an empty one included, falls to the frame-list layout.
  if (RootName(file) == access.root) {
    PointTable table(receive ? CanReceiveSchema() : CanTransmitSchema());
    TableDocument document(access, {&table});
    document.Load(file);
    FileCheck check = CheckDocument(document);
    // A file that is missing or did not load is returned before validation, since the validators
    // need a loaded table.
    if (check.outcome != FileCheck::Outcome::Passed) return OneLine(std::move(check));
    return OneLine(
        Failed(std::move(check), receive ? ValidateCanReceiveAccess(table) : ValidateCanTransmitAccess(table), texts));
  }
  PointTable table(CanFramesSchema(direction));
  TableDocument document(CanFramesBinding(direction), {&table});
  document.Load(file);
  FileCheck check = CheckDocument(document);
  if (check.outcome != FileCheck::Outcome::Passed) return OneLine(std::move(check));
  return OneLine(Failed(std::move(check), ValidateCanFrames(direction, table), texts));
}

FileCheck CheckInfo(const Workspace& project, CanDirection direction) {
  CanFrameInfos frames;
  const CanInfoLoad load =
      LoadCanInfo(direction, CanFramesPath(project, direction), CanInfoPath(project, direction), frames);
  // Only a missing info file is reported as Missing, with no text.
  if (!load.infoFound) return {FileCheck::Outcome::Missing, {}, {}};
  // Without its frame list the positions of the info file mean nothing: the window would show neither.
  if (load.infoError) return OneLine({FileCheck::Outcome::Unreadable, load.infoError->Message(), {}});
  // The info file's error is tested first, so it is the one reported when both files fail.
  if (load.framesError) return OneLine({FileCheck::Outcome::Unreadable, load.framesError->Message(), {}});
  FileCheck check;
  // The loader's notes are joined with "; ", e.g. "a" and "b" give "a; b".
  for (const std::string& note : load.notes) check.note += (check.note.empty() ? "" : "; ") + note;
  // A clash fails the check with its message. Without one, the check keeps its default-constructed
  // outcome and carries only the joined notes.
  if (const std::optional<CanPositionClash> clash = FindPositionClash(frames.Data_arr)) {
    check.outcome = FileCheck::Outcome::Failed;
    check.text = PositionClashMessage(*clash, frames);
  }
  return OneLine(std::move(check));
}

}  // namespace

FileCheck CheckCanReceiveFrames(const Workspace& project, const TextTable& texts) {
  return CheckFrames(project, texts, CanDirection::Receive);
}

FileCheck CheckCanSendFrames(const Workspace& project, const TextTable& texts) {
  return CheckFrames(project, texts, CanDirection::Send);
}

FileCheck CheckCanReceiveInfo(const Workspace& project, const TextTable& /*texts*/) {
  return CheckInfo(project, CanDirection::Receive);
}

FileCheck CheckCanSendInfo(const Workspace& project, const TextTable& /*texts*/) {
  return CheckInfo(project, CanDirection::Send);
}

}  // namespace kp::cli
