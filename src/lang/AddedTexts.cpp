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
    // --- hardening: bank pairs, bounded reading, confined names
    {BankPairMismatch, "bank_pair_mismatch",
     "The bank files in {} do not belong together: {}. Compile the configuration again before updating."},
    {BankPairFileMissing, "bank_pair_file_missing", "{} is missing"},
    {BankPairFileUnreadable, "bank_pair_file_unreadable", "{} cannot be read"},
    {BankPairNotBank1, "bank_pair_not_bank1", "{} is not a Bank 1 image ({} bytes instead of {})"},
    {BankPairNotBank2, "bank_pair_not_bank2", "{} is not a Bank 2 image ({} bytes)"},
    {BankPairChecksum, "bank_pair_checksum",
     "the checksum stored in Bank 1 (0x{:08X}) does not match its contents (0x{:08X})"},
    {BankPairBacnetCount, "bank_pair_bacnet_count", "Bank 1 counts {} BACnet points, but Bank 2 holds {}"},
    {BankPairKnxCount, "bank_pair_knx_count", "Bank 1 counts {} KNX points, but Bank 2 holds {}"},
    {LanguageFileTooLarge, "language_file_too_large",
     "The language file {} is too large ({} bytes; a language file has at most {} bytes). The texts are shown "
     "in English."},
    {LanguageFileUnreadable, "language_file_unreadable",
     "The language file {} cannot be read. The texts are shown in English."},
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
