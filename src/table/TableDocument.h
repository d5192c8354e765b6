#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "table/PointTable.h"

namespace kp {

// What a table editor needs besides its grids: the tables of one file with their binding, the last loading
// and its notices, the guard against saving over a file that was not loaded whole, and the validation of all
// tables in order. The command-line check and every table window use the same document, so a file reads,
// reports and saves alike everywhere.
//
//   TableDocument document(KnxAccessBinding(), {nullptr, &table});  // one entry per section of the binding
//   document.Load(file);                         // resets and fills the tables
//   if (auto notice = document.LoadNotice()) ...  // the fault, or the rows that did not fit
//   if (document.ReplaceNeedsAsking() && !ask(document.ReplaceQuestion())) return;
//   document.ConfirmReplace();
//   document.Save(file);

// Who reads the notice about rows beyond a table's capacity: a window at opening, or `kp40318 validate`.
enum class NoticeReader { Window, CommandLine };

// The notice about `beyond` rows of `file` that did not fit into tables of `capacity` rows each; `tables` is
// how many tables the file holds. The window's text names the file; the command line names it itself.
std::string CapacityNotice(NoticeReader reader, const std::filesystem::path& file, std::size_t beyond,
                           std::size_t capacity, std::size_t tables = 1);

// The first failing row of a group of tables: which table (its index in the list validated) and the error.
struct TableFailure {
  std::size_t table = 0;
  RowError error;
  // The 0-based row of the table to show, when the message names the row otherwise than by its position
  // (a table numbering only its enabled rows) or names none; nothing: the row the message names.
  std::optional<std::size_t> shownRow{};

  bool operator==(const TableFailure&) const = default;
};

// A table and its row rule, for ValidateTables.
struct TableCheck {
  const PointTable* table;
  RowValidator validator;
};

// Tries the tables in order, each from its first row on; the first failure.
std::optional<TableFailure> ValidateTables(const std::vector<TableCheck>& checks);

class TableDocument {
 public:
  // `sections` has one entry per section of `binding`: the table read from and written to it, or nullptr for a
  // section that is not read and is written empty. The binding and the tables must outlive the document.
  TableDocument(const XmlBinding& binding, std::vector<PointTable*> sections);

  const XmlBinding& Binding() const { return *binding_; }
  // The tables of the document in section order, without the sections that are not read.
  std::vector<PointTable*> Tables() const;

  // Resets every table and fills them from `file`. A file found but not loaded whole arms the replace guard.
  const TableLoad& Load(const std::filesystem::path& file);
  const TableLoad& LastLoad() const { return load_; }
  const std::filesystem::path& File() const { return file_; }

  // What the user should read after loading: the loading fault, or else the rows that did not fit; nothing
  // when the file was read whole.
  std::optional<std::string> LoadNotice() const;
  // The capacity notice alone, for `reader`; nothing when every row fitted.
  std::optional<std::string> CapacityNoticeFor(NoticeReader reader) const;

  // The failed-load guard: the file of the last loading exists but could not be loaded whole, so saving would
  // replace rows the tables never held. Save refuses until the user agreed to ReplaceQuestion().
  bool ReplaceNeedsAsking() const { return loadFailed_ && !replaceConfirmed_; }
  std::string ReplaceQuestion() const { return ReplaceUnloadedFileQuestion(file_, "rows shown"); }
  void ConfirmReplace() { replaceConfirmed_ = true; }

  // Writes the tables over `file`, atomically. An error text on failure, or while the guard is armed. A
  // successful save disarms the guard: the file now holds what the tables hold.
  std::optional<std::string> Save(const std::filesystem::path& file);

 private:
  const XmlBinding* binding_;
  std::vector<PointTable*> sections_;
  std::filesystem::path file_;
  TableLoad load_;
  bool loadFailed_ = false;
  bool replaceConfirmed_ = false;
};

}  // namespace kp
