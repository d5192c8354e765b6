/*
 * Runs the three generator actions: ask for a target in a save dialog, read the data from the
 * configuration folder, build the text and write it with WriteFileAtomically, showing faults in
 * error boxes. The order differs between them: GSD reads its lengths before the dialog, MIB asks
 * before replacing a file and only then reads, and EDS reads after the dialog without asking.
 */
#include "family/generators/ui/GeneratorActions.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "app/AppState.h"
#include "app/ui/Dialogs.h"
#include "app/ui/QtText.h"
#include "base/AtomicFile.h"
#include "family/generators/Eds.h"
#include "family/generators/Gsd.h"
#include "family/generators/Mib.h"

namespace kp {
namespace {

// Text-table indices of the save dialogs' captions.
constexpr std::int32_t kEdsCaption = 41;
constexpr std::int32_t kGsdCaption = 34;
constexpr std::int32_t kMibCaption = 43;

// Paths cross to and from Qt as UTF-16, so names outside ASCII survive both directions.
QString QPath(const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); }
std::filesystem::path FsPath(const QString& path) { return {path.toStdU16String()}; }

std::optional<std::filesystem::path> AskFile(AppState& app, Dialogs& dialogs, QWidget* parent, std::int32_t caption,
                                             const char* filter) {
  const std::optional<QString> chosen =
      dialogs.SaveFile(parent, Q(app.Text(caption)), QPath(app.workspace.projectDir), QString::fromUtf8(filter));
  // A cancelled or empty choice means no file; the callers then stop without a message.
  if (!chosen || chosen->isEmpty()) return {};
  return FsPath(*chosen);
}

// A failure to check counts as not existing, so no replace question is asked.
bool Exists(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::exists(file, error);
}

void Write(Dialogs& dialogs, QWidget* parent, const std::filesystem::path& file, const std::string& text) {
  // Only a write failure is shown; a successful write gives no message.
  if (const std::optional<std::string> error = WriteFileAtomically(file, text)) dialogs.Error(parent, Q(*error));
}

}  // namespace

void CreateEdsFile(AppState& app, Dialogs& dialogs, QWidget* parent) {
  const std::optional<std::filesystem::path> file = AskFile(app, dialogs, parent, kEdsCaption, kEdsFilter);
  if (!file) return;
  const auto input = ReadEdsInput(app.workspace.projectDir);
  if (!input) {
    dialogs.Error(parent, Q(input.error()));
    return;
  }
  Write(dialogs, parent, *file, EdsText(*input, LocalMinuteNow()));
}

void CreateGsdFile(AppState& app, Dialogs& dialogs, QWidget* parent) {
  const auto lengths = ReadGsdLengths(app.workspace.projectDir);
  if (!lengths) {
    // A missing ParGen.xml shows text 2404; other faults show the message carried in the error.
    const bool noParGen = lengths.error().fault == GsdReadFault::NoParGen;
    dialogs.Error(parent, Q(noParGen ? app.Text(kTextNoParGenForGsd) : lengths.error().message));
    return;
  }
  const std::optional<std::filesystem::path> chosen = AskFile(app, dialogs, parent, kGsdCaption, kGsdFilter);
  if (!chosen) return;
  // The chosen path goes through a UTF-8 string so that GsdFileName can check and append the
  // extension, then back to a path.
  const std::filesystem::path file = FsPath(Q(GsdFileName(S(QPath(*chosen)))));
  if (Exists(file) && !dialogs.Question(parent, Q(app.Text(kTextGsdExists)))) return;
  Write(dialogs, parent, file, GsdText(*lengths));
}

void CreateMibFile(AppState& app, Dialogs& dialogs, QWidget* parent) {
  std::optional<std::filesystem::path> file = AskFile(app, dialogs, parent, kMibCaption, kMibFilter);
  if (!file) return;
  // A name with any extension, even one other than .mib, is kept as chosen.
  if (!file->has_extension()) file->replace_extension(".mib");
  if (Exists(*file) && !dialogs.Question(parent, Q(app.Text(kTextMibExists)))) return;
  // Reading comes after the replace question, so a refusal skips loading the trap file.
  const auto values = ReadMibValues(app.workspace.projectDir);
  if (!values) {
    dialogs.Error(parent, Q(values.error()));
    return;
  }
  Write(dialogs, parent, *file, MibText(*values));
}

}  // namespace kp
