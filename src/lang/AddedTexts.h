#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace kp {

class TextTable;

// Texts this program shows beyond the 2700 entries of the text table (whose entries keep their texts, blanks
// included). Each entry has a stable key; a language file translates it with a line of the table's own form,
// "ADD.<key> = ¶text¶". Texts with "{}" take their variable parts in order (fmt syntax).
//
// Each subject keeps its entries in its own section, here and in AddedTexts.cpp, in the same order.
enum class Added : std::uint16_t {
  // --- EDE files: readings and reasons an object is left out, import summary
  EdeReadingStrict,
  EdeReadingTitles,
  EdeReadingNone,
  EdeSemicolonSeparated,
  EdeCommaSeparated,
  EdeTabSeparated,
  EdeTypeNotANumber,
  EdeTypeNotAccepted,
  EdeFileUnreadable,
  EdeFileTooShort,
  EdeFileNoTitles,
  EdeFileNoObjects,
  EdeFileNoKnownObjects,
  EdeReadTable,
  EdeWriteTable,
  EdeLeftOutOne,
  EdeLeftOutMany,
  EdeBeyondMemoryOne,
  EdeBeyondMemoryMany,
  EdeAlreadyPresentOne,
  EdeAlreadyPresentMany,
  EdeOverlapOne,
  EdeOverlapMany,
  EdeDeviceHeader,
  EdeChooseDevice,
  EdeDeviceItem,
  // --- exchange-memory map: findings and arrangement
  MemoryMapRow,
  MemoryMapByte,
  MemoryMapBytes,
  MemoryMapBeyondLimit,
  MemoryMapOverlap,
  MemoryMapReadWriteShared,
  MemoryMapPairing,
  MemoryMapUnusedRead,
  MemoryMapUnusedKnx,
  MemoryMapMoved,
  MemoryMapNoRoom,
  MemoryMapNothingMoved,
  MemoryMapArrangeQuestion,
  MemoryMapArrangeInWindowQuestion,
  MemoryMapArrangeRefused,
  MemoryMapTitle,
  MemoryMapFindings,
  MemoryMapArrange,
  MemoryMapSeparate,
  MemoryMapOpen,
  MemoryMapClose,
  MemoryMapLegendOverlap,
  MemoryMapByteUnused,
  MemoryMapByteRows,
  MemoryMapSummary,
  MemoryMapNotWritten,
  MemoryMapWritten,
  // --- update window: waiting for the updater and what it answered
  UpdaterRunning,
  UpdaterLineRunning,
  UpdaterLineSucceeded,
  UpdaterLineFailed,
  UpdaterLineNotStarted,
  UpdaterLineStillRunning,
  UpdaterNotStarted,
  UpdaterFailed,
  UpdaterRefusedJob,
  UpdaterOtherExit,
  UpdaterStillRunning,
  ConfigurationNotReadBack,
  // --- updating a converter: updater state, protocol refusals
  UpdateApplicationCameBack,
  UpdateRangeCrcMismatch,
  UpdateJobDone,
  UpdateCurrentStep,
  // --- hardening: bank pairs, bounded reading, confined names
  BankPairMismatch,        // "The bank files in {} do not belong together: {}. Compile ..."
  BankPairFileMissing,     // reason: "{} is missing"
  BankPairFileUnreadable,  // reason: "{} cannot be read"
  BankPairNotBank1,        // reason: "{} is not a Bank 1 image ({} bytes instead of {})"
  BankPairNotBank2,        // reason: "{} is not a Bank 2 image ({} bytes)"
  BankPairChecksum,        // reason: Bank 1's checksum does not match its contents
  BankPairBacnetCount,     // reason: Bank 1 counts {} BACnet points, Bank 2 holds {}
  BankPairKnxCount,        // reason: Bank 1 counts {} KNX points, Bank 2 holds {}
  LanguageFileTooLarge,    // a language file beyond the bound, refused unread
  LanguageFileUnreadable,  // a language file that exists but cannot be read
  Count_
};

struct AddedTextEntry {
  Added id;
  std::string_view key;
  std::string_view english;
};

// The catalogue, one entry per `Added` value in declaration order.
std::span<const AddedTextEntry> AddedTextCatalogue();

// The text of `id`: the translation of the language in use (see UseLanguageForAddedTexts), else the English.
std::string_view AddedText(Added id);

// `AddedText(id)` with its "{}" places filled in order.
template <typename... Args>
std::string AddedText(Added id, Args&&... args) {
  return fmt::format(fmt::runtime(AddedText(id)), std::forward<Args>(args)...);
}

// The catalogue as lines of a language file, "ADD.<key> = ¶text¶" with LF endings, in catalogue order: the
// English texts, or `table`'s translations where it has one. What a translator starts from.
std::string AddedTextsAsLanguageFile(const TextTable* table = nullptr);

// Makes `table`'s "ADD." lines the translations AddedText answers with (nullptr: English again). The program
// calls it once its language is loaded; `table` must outlive the use.
void UseLanguageForAddedTexts(const TextTable* table);

}  // namespace kp
