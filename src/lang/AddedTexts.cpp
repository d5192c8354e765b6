#include "lang/AddedTexts.h"

#include <array>
#include <atomic>

#include "lang/TextTable.h"

namespace kp {
namespace {

using enum Added;

constexpr std::array<AddedTextEntry, static_cast<std::size_t>(Count_)> kCatalogue{{
    // --- EDE files: readings and reasons an object is left out, import summary
    // --- exchange-memory map: findings and arrangement
    // --- updating a converter: updater state, protocol refusals
    {Added::UpdateApplicationCameBack, "update.app_came_back",
     "The converter came back up in its application instead of its boot loader: asking it again to restart into "
     "its boot loader."},
    {Added::UpdateRangeCrcMismatch, "update.range_crc",
     "{}: the converter's CRC of 0x{:X} to 0x{:X} does not match the file: the flash holds other bytes than were "
     "written."},
    {Added::UpdateJobDone, "update.job_done", "done"},
    {Added::UpdateCurrentStep, "update.current_step", "{}: {}"},
    // --- hardening: bank pairs, bounded reading, confined names
}};

constexpr bool InDeclarationOrder() {
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    if (static_cast<std::size_t>(kCatalogue[i].id) != i) return false;
  }
  return true;
}
static_assert(InDeclarationOrder(), "one catalogue entry per Added value, in the order of their declaration");

std::atomic<const TextTable*> gLanguage{nullptr};

}  // namespace

std::span<const AddedTextEntry> AddedTextCatalogue() { return kCatalogue; }

std::string_view AddedText(Added id) {
  const auto index = static_cast<std::size_t>(id);
  if (index >= kCatalogue.size()) return {};
  if (const TextTable* table = gLanguage.load(); table != nullptr) {
    if (const std::string* translated = table->AddedTranslation(kCatalogue[index].key)) return *translated;
  }
  return kCatalogue[index].english;
}

void UseLanguageForAddedTexts(const TextTable* table) { gLanguage.store(table); }

}  // namespace kp
