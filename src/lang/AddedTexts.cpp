/*
 * Holds the English texts of the Added enum in a constexpr array indexed by the enum value, with
 * the array's order checked at compile time. AddedText looks up a translation by the entry's key
 * in the language table currently in use and otherwise returns the English text. The language
 * table is a process-wide atomic pointer set by UseLanguageForAddedTexts and read by every lookup.
 * AddedTextsAsLanguageFile writes the catalogue back in the language-file form that TextTable
 * reads.
 */
#include "lang/AddedTexts.h"

#include <array>
#include <atomic>

#include "lang/TextTable.h"

namespace kp {
namespace {

using enum Added;

// Sized by Count_, so an entry too many does not compile. An entry too few leaves trailing
// value-initialised slots whose id is the first enum value, which the order check below rejects.
// Keys are what language files address, so renaming a key loses its translations. A translation
// must keep the same "{}" places, and format specs such as "{:X}", because callers pass the same
// arguments whatever the language.
constexpr std::array<AddedTextEntry, static_cast<std::size_t>(Count_)> kCatalogue{{
    // --- EDE files: readings and reasons an object is left out, import summary
    {EdeReadingStrict, "ede.reading.strict", "read as EDE file, marks \"# mandatory\" on line {}, data from line {}"},
    {EdeReadingTitles, "ede.reading.titles", "read as {}, column titles on line {}"},
    {EdeReadingNone, "ede.reading.none",
     "not read: neither a line \"# mandatory\" nor a column-title line \"keyname\""},
    {EdeSemicolonSeparated, "ede.separator.semicolon", "semicolon-separated"},
    {EdeCommaSeparated, "ede.separator.comma", "comma-separated"},
    {EdeTabSeparated, "ede.separator.tab", "tab-separated"},
    {EdeTypeNotANumber, "ede.dropped.type-not-a-number", "the object type \"{}\" is not a number"},
    {EdeTypeNotAccepted, "ede.dropped.type-not-accepted", "object type {} is not one the BACnet table accepts"},
    {EdeFileUnreadable, "ede.file.unreadable", "{}: the file cannot be read; no objects were imported"},
    {EdeFileTooShort, "ede.file.too-short", "{}: not an EDE file (fewer than 7 lines); no objects were imported"},
    {EdeFileNoTitles, "ede.file.no-titles",
     "{}: not an EDE file (neither a line \"# mandatory\" nor a column-title line \"keyname\"); no objects were "
     "imported"},
    {EdeFileNoObjects, "ede.file.no-objects", "{}: the EDE file lists no objects"},
    {EdeFileNoKnownObjects, "ede.file.no-known-objects",
     "{}: none of the {} objects of the EDE file has an object type that the BACnet table accepts; no objects were "
     "imported"},
    {EdeReadTable, "ede.table.read", "read"},
    {EdeWriteTable, "ede.table.write", "write"},
    {EdeLeftOutOne, "ede.left-out.one", "{} object was not added to the {} table: all of its {} rows are in use."},
    {EdeLeftOutMany, "ede.left-out.many", "{} objects were not added to the {} table: all of its {} rows are in use."},
    {EdeBeyondMemoryOne, "ede.beyond-memory.one",
     "{} imported row of the {} table reaches beyond byte {} of the exchange memory; change its Position before the "
     "converter can use it."},
    {EdeBeyondMemoryMany, "ede.beyond-memory.many",
     "{} imported rows of the {} table reach beyond byte {} of the exchange memory; change their Position before the "
     "converter can use them."},
    {EdeAlreadyPresentOne, "ede.already-present.one",
     "{} imported row of the {} table repeats an object already in it (same address, object type, instance and "
     "property); delete the row you do not need."},
    {EdeAlreadyPresentMany, "ede.already-present.many",
     "{} imported rows of the {} table repeat objects already in it (same address, object type, instance and "
     "property); delete the rows you do not need."},
    {EdeOverlapOne, "ede.overlap.one",
     "{} imported row of the {} table uses bytes of the exchange memory that another row of the table uses too."},
    {EdeOverlapMany, "ede.overlap.many",
     "{} imported rows of the {} table use bytes of the exchange memory that other rows of the table use too."},
    {EdeDeviceHeader, "ede.window.device", "Device"},
    {EdeChooseDevice, "ede.window.choose-device", "Select the objects of device ..."},
    {EdeDeviceItem, "ede.window.device-item", "Device {} ({} objects)"},
    // --- exchange-memory map: findings and arrangement
    {MemoryMapRow, "memmap.row", "{} row {}"},
    {MemoryMapByte, "memmap.byte", "byte {}"},
    {MemoryMapBytes, "memmap.bytes", "bytes {} to {}"},
    {MemoryMapBeyondLimit, "memmap.beyond", "{}: takes {}, beyond the last byte {}"},
    {MemoryMapOverlap, "memmap.overlap", "{}: overlaps {} on {}"},
    {MemoryMapReadWriteShared, "memmap.readwrite", "{}: shares {} with {}"},
    {MemoryMapPairing, "memmap.pairing", "{}: pairs with {} on {}"},
    {MemoryMapUnusedRead, "memmap.unused_read", "{}: no KNX row uses {}"},
    {MemoryMapUnusedKnx, "memmap.unused_knx", "{}: no BACnet row uses {}"},
    {MemoryMapMoved, "memmap.moved", "{}: Position {} to {}"},
    {MemoryMapNoRoom, "memmap.no_room", "{}: no free place, left at Position {}"},
    {MemoryMapNothingMoved, "memmap.nothing_moved", "No BACnet row needs to move."},
    {MemoryMapArrangeQuestion, "memmap.arrange_question", "Move {} BACnet rows as listed and save {}?"},
    {MemoryMapArrangeInWindowQuestion, "memmap.arrange_in_window",
     "Move {} BACnet rows as listed? OK in {} saves them."},
    {MemoryMapArrangeRefused, "memmap.arrange_refused",
     "{} holds rows the tables do not keep; the arrangement is not saved over it."},
    {MemoryMapTitle, "memmap.title", "Exchange Memory Map"},
    {MemoryMapFindings, "memmap.findings", "Findings"},
    {MemoryMapArrange, "memmap.arrange", "Arrange BACnet"},
    {MemoryMapSeparate, "memmap.separate", "Read and write rows apart"},
    {MemoryMapOpen, "memmap.open", "Memory Map"},
    {MemoryMapClose, "memmap.close", "Close"},
    {MemoryMapLegendOverlap, "memmap.legend_overlap", "Overlap"},
    {MemoryMapByteUnused, "memmap.byte_unused", "Byte {}: unused"},
    {MemoryMapByteRows, "memmap.byte_rows", "Byte {}: {}"},
    {MemoryMapSummary, "memmap.summary", "{} rows, {} bytes used, {} overlaps"},
    {MemoryMapNotWritten, "memmap.not_written", "{} not written: add --write to save the arrangement"},
    {MemoryMapWritten, "memmap.written", "{} written"},
    // --- update window: waiting for the updater and what it answered
    {UpdaterRunning, "update.running",
     "The updater is running. This program takes no input until the updater ends (at most {} s)."},
    {UpdaterLineRunning, "update.line.running", "Updating..."},
    {UpdaterLineSucceeded, "update.line.succeeded", "Update succeeded"},
    {UpdaterLineFailed, "update.line.failed", "Update failed"},
    {UpdaterLineNotStarted, "update.line.not-started", "Updater not started"},
    {UpdaterLineStillRunning, "update.line.still-running", "Updater still running"},
    {UpdaterNotStarted, "update.not-started",
     "The updater could not be started: {} is missing or not executable. Install the program again (or put the "
     "updater back beside it), then press \"Execute update firmware\" again."},
    {UpdaterFailed, "update.failed",
     "The update failed (the updater's exit code 1): the converter did not answer, refused a command or read back "
     "other bytes than were written. The updater's window names the step. Check the connection and the converter, "
     "then update again."},
    {UpdaterRefusedJob, "update.refused-job",
     "The updater did not start the update (exit code 2): the job file or a file it names (firmware, Bank 1, "
     "Bank 2) is missing, empty or does not fit the converter. Press \"Update Device\" again to rebuild the banks."},
    {UpdaterOtherExit, "update.other-exit",
     "The updater ended with exit code {} without reporting success. Update again; if it happens again, run the "
     "updater by hand to see its messages."},
    {UpdaterStillRunning, "update.still-running",
     "The updater is still running after {} s and goes on by itself; its window shows the result."},
    {ConfigurationNotReadBack, "update.no-read-back",
     "Configuration read-back is not ticked: Bank 1 and Bank 2 will be written without being read back and "
     "compared with the files. Start the update anyway?"},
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

// True only when the entry at each index carries the Added value equal to that index; this is what
// lets AddedText index the array directly. For example, swapping the UpdaterFailed and
// UpdaterNotStarted entries puts the id of UpdaterFailed in the slot of UpdaterNotStarted, and the
// check fails.
constexpr bool InDeclarationOrder() {
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    if (static_cast<std::size_t>(kCatalogue[i].id) != i) return false;
  }
  return true;
}
// Evaluated at compile time, so a misordered or missing entry stops the build instead of showing
// the wrong text.
static_assert(InDeclarationOrder(), "one catalogue entry per Added value, in the order of their declaration");

// Null means English. Only swapping the pointer is atomic; the table it points to has to stay
// unchanged and alive while it is in use.
std::atomic<const TextTable*> gLanguage{nullptr};

}  // namespace

// A view of the static array, valid for the whole run.
std::span<const AddedTextEntry> AddedTextCatalogue() { return kCatalogue; }

std::string_view AddedText(Added id) {
  const auto index = static_cast<std::size_t>(id);
  // An id outside the catalogue, such as Count_ or a cast number, yields an empty view instead of
  // reading past the array.
  if (index >= kCatalogue.size()) return {};
  // Loaded once into a local so that a concurrent store cannot change the table between the null
  // check and the lookup.
  if (const TextTable* table = gLanguage.load(); table != nullptr) {
    // TextTable keeps only non-empty ADD values, so an empty translation line falls through to the
    // English text here.
    if (const std::string* translated = table->AddedTranslation(kCatalogue[index].key)) return *translated;
  }
  // English texts view string literals and live for the whole run; a returned translation lives
  // only as long as its table.
  return kCatalogue[index].english;
}

// Each line reads like "ADD.memmap.close = ¶Close¶" when there is no table. TextTable reads these
// lines back, so a text must not contain the pilcrow or "/#/", because reading ends at either one.
std::string AddedTextsAsLanguageFile(const TextTable* table) {
  std::string out;
  for (const AddedTextEntry& entry : kCatalogue) {
    const std::string* translated = table != nullptr ? table->AddedTranslation(entry.key) : nullptr;
    // A translation is preferred, so re-exporting a partly translated language keeps its
    // translations and fills the remaining keys with English.
    out += fmt::format("ADD.{} = \xC2\xB6{}\xC2\xB6\n", entry.key, translated != nullptr ? *translated : entry.english);
  }
  return out;
}

void UseLanguageForAddedTexts(const TextTable* table) { gLanguage.store(table); }

}  // namespace kp
