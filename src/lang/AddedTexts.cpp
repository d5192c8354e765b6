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
    // --- updating a converter: updater state, protocol refusals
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
