/*
 * Keeps the tables of one file together with their last loading, and guards against overwriting a
 * file that did not load whole. Load records the file and result, arms the guard when the file was
 * found but its loading failed, and withdraws any earlier confirmation. Save refuses while
 * ReplaceNeedsAsking holds, withdraws the confirmation before writing, and disarms the guard only
 * when the write succeeds. The notices are built from the stored load result.
 */
#include "table/TableDocument.h"

#include <fmt/format.h>

#include <utility>

namespace kp {

std::string CapacityNotice(NoticeReader reader, const std::filesystem::path& file, std::size_t beyond,
                           std::size_t capacity, std::size_t tables) {
  if (reader == NoticeReader::Window) {
    return fmt::format("{}: {} rows beyond the table's {} rows were not loaded; saving the table drops them",
                       file.string(), beyond, capacity);
  }
  // The apostrophe form follows the table count: 8 rows beyond two tables of 512 read "8 rows
  // beyond the 512 tables' rows are not loaded".
  return fmt::format("{} rows beyond the {} {} rows are not loaded (the window's OK would drop them)", beyond,
                     tables > 1 ? "tables'" : "table's", capacity);
}

std::optional<TableFailure> ValidateTables(const std::vector<TableCheck>& checks) {
  for (std::size_t t = 0; t < checks.size(); ++t) {
    // A nullptr entry is skipped but still holds its index, so TableFailure::table is the position
    // in `checks`.
    if (checks[t].table == nullptr) continue;
    if (std::optional<RowError> error = ValidateRows(*checks[t].table, checks[t].validator)) {
      return TableFailure{t, std::move(*error)};
    }
  }
  return std::nullopt;
}

TableDocument::TableDocument(const XmlBinding& binding, std::vector<PointTable*> sections)
    : binding_(&binding), sections_(std::move(sections)) {}

std::vector<PointTable*> TableDocument::Tables() const {
  std::vector<PointTable*> tables;
  for (PointTable* table : sections_) {
    if (table != nullptr) tables.push_back(table);
  }
  return tables;
}

const TableLoad& TableDocument::Load(const std::filesystem::path& file) {
  file_ = file;
  load_ = LoadTables(file, *binding_, sections_);
  // A missing file or rows beyond capacity alone do not arm the guard; only a fault in a found
  // file does.
  loadFailed_ = load_.found && load_.error.has_value();
  replaceConfirmed_ = false;
  return load_;
}

std::optional<std::string> TableDocument::CapacityNoticeFor(NoticeReader reader) const {
  if (load_.rowsBeyondCapacity == 0) return std::nullopt;
  const std::vector<PointTable*> tables = Tables();
  // The capacity is the first table's row count.
  const std::size_t capacity = tables.empty() ? 0 : tables.front()->RowCount();
  return CapacityNotice(reader, file_, load_.rowsBeyondCapacity, capacity, tables.size());
}

std::optional<std::string> TableDocument::LoadNotice() const {
  // A loading fault outranks the capacity notice.
  if (load_.error) return load_.error->Message();
  return CapacityNoticeFor(NoticeReader::Window);
}

std::optional<std::string> TableDocument::Save(const std::filesystem::path& file) {
  if (ReplaceNeedsAsking()) {
    // The refusal names the file of the last loading, not the target `file`.
    return fmt::format("{} was not replaced: it could not be loaded whole and replacing it was not confirmed",
                       file_.string());
  }
  // nullptr entries are kept so that each section keeps its position.
  std::vector<const PointTable*> tables(sections_.begin(), sections_.end());
  // A confirmation holds for one attempt: after a failed save the user is asked again.
  replaceConfirmed_ = false;
  if (std::optional<std::string> error = SaveTables(file, *binding_, tables)) return error;
  // A failed save leaves `loadFailed_` as it was.
  loadFailed_ = false;
  return std::nullopt;
}

}  // namespace kp
