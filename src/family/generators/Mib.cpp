/*
 * Builds an SNMP MIB module text from the project's SNMP trap table. ReadMibValues loads the read
 * and write tables through a TableDocument and keeps the type and description of each enabled row.
 * MibText writes fixed identity and object lines, eight data-block objects per direction, one
 * value object per kept row under each direction's value node, and one trap object per read value.
 * Each value's position in its list becomes the last number of its object identifier.
 */
#include "family/generators/Mib.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/Text.h"
#include "family/generators/MakerData.h"
#include "family/snmp/SnmpTrapAccess.h"
#include "table/TableDocument.h"

namespace kp {
namespace {

// Each constant is the middle of a value object line, between the object name and the quoted
// description, and fixes that object's syntax and access.
constexpr const char* kReadOnlyInteger = " OBJECT-TYPE SYNTAX INTEGER MAX-ACCESS read-only STATUS current DESCRIPTION ";
constexpr const char* kReadOnlyString =
    " OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION ";
constexpr const char* kReadWriteInteger =
    " OBJECT-TYPE SYNTAX INTEGER MAX-ACCESS read-write STATUS current DESCRIPTION ";
constexpr const char* kReadWriteString =
    " OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-write STATUS current DESCRIPTION ";

// The table's schema, except that a row without Enable reads disabled (the editor takes it as enabled).
TableSchema WithoutDefaultEnable(const TableSchema& schema, std::size_t enable) {
  // In the copy, an absent Enable loads as an empty text, which fails the "Y" test in Values, so
  // such rows are dropped instead of counted as enabled.
  TableSchema copy = schema;
  copy.columns[enable].missing = Missing::Value("");
  return copy;
}

std::vector<MibValue> Values(const PointTable& table, std::size_t rows, std::size_t enable, std::size_t type,
                             std::size_t description) {
  std::vector<MibValue> values;
  // Stops at the smallest of three limits: the rows the load reported, the rows the table holds,
  // and kMibMaxValues. A disabled row uses no value number.
  for (std::size_t row = 0; row < std::min(rows, table.RowCount()) && values.size() < kMibMaxValues; ++row) {
    if (!EqualsIgnoreCase(table.Cell(row, enable), "Y")) continue;
    // The description is trimmed; any Type other than "INT" in some letter case gives an octet
    // string.
    values.push_back({std::string(Trim(table.Cell(row, description))), EqualsIgnoreCase(table.Cell(row, type), "INT")});
  }
  return values;
}

void ValueLines(std::string& text, const std::vector<MibValue>& values, const char* defaultName, const char* integer,
                const char* string, const char* parent) {
  for (std::size_t n = 1; n <= values.size(); ++n) {
    const MibValue& value = values[n - 1];
    // An empty description gives the name defaultName plus the number, such as "bufferinval3",
    // while the quoted DESCRIPTION stays empty.
    const std::string name = value.description.empty() ? fmt::format("{}{}", defaultName, n) : value.description;
    // Doubled braces are fmt's escape for literal "{" and "}"; value n gets the identifier {
    // parent n }.
    text += fmt::format("{}{}\"{}\" ::= {{ {} {} }}\n", name, value.integer ? integer : string, value.description,
                        parent, n);
  }
}

void BlockLines(std::string& text, const char* block, const char* access) {
  // Numbers 1 .. 8 under the block are taken by these objects, which is why the value node follows
  // as { block 9 }.
  for (int k = 1; k <= 8; ++k) {
    text += fmt::format(
        "{}blk{} OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS {} STATUS current DESCRIPTION \"data block n.{}\" ::= {{ "
        "{} {} }}\n",
        block, k, access, k, block, k);
  }
}

}  // namespace

Expected<MibValues, std::string> ReadMibValues(const std::filesystem::path& projectDir) {
  const TableSchema readSchema = WithoutDefaultEnable(SnmpReadSchema(), SnmpReadColumn::Enable);
  const TableSchema writeSchema = WithoutDefaultEnable(SnmpWriteSchema(), SnmpWriteColumn::Enable);
  PointTable read(readSchema);
  PointTable write(writeSchema);
  // Both tables are filled by one load of the file: read as section 0 and write as section 1.
  TableDocument document(SnmpTrapBinding(), {&read, &write});
  const TableLoad& load = document.Load(projectDir / kSnmpFileName);
  // Any loading fault ends the read with its message; no partial values are returned.
  if (load.error) return Unexpected(load.error->Message());
  // A section the load did not report counts as 0 rows, so its table yields no values.
  const auto rows = [&load](std::size_t section) {
    return section < load.rowsRead.size() ? load.rowsRead[section] : 0;
  };
  return MibValues{
      Values(read, rows(0), SnmpReadColumn::Enable, SnmpReadColumn::Type, SnmpReadColumn::Description),
      Values(write, rows(1), SnmpWriteColumn::Enable, SnmpWriteColumn::Type, SnmpWriteColumn::Description)};
}

std::string MibText(const MibValues& values) {
  std::string text =
      "GATEWAY DEFINITIONS ::= BEGIN\n"
      "IMPORTS\n"
      "       MODULE-IDENTITY,OBJECT-TYPE\n"
      "         FROM SNMPv2-SMI\n"
      "         DisplayString, TimeStamp\n"
      "         FROM SNMPv2-TC\n"
      "         enterprises\n"
      "         FROM RFC1155-SMI;\n"
      "\n"
      "identity MODULE-IDENTITY\n"
      "    LAST-UPDATED \"201701310000Z\"\n";
  text += fmt::format("    ORGANIZATION \"{}\"\n", maker::kMibOrganization);
  text += "    CONTACT-INFO\n";
  const std::size_t contacts = std::size(maker::kMibContactLines);
  for (std::size_t k = 0; k < contacts; ++k) {
    // The opening quote goes on the first contact line and the closing quote on the last; with a
    // single line, both would fall on it.
    text += fmt::format("\t {}{}{}\n", k == 0 ? "\"" : " ", maker::kMibContactLines[k], k + 1 == contacts ? "\"" : "");
  }
  text +=
      "    DESCRIPTION\t\"MIB objects for agent module \"\n"
      "    REVISION     \"201701310000Z\"\n"
      "    DESCRIPTION\t\"Corrected notification \"\n"
      "    REVISION     \"200202060000Z\"\n"
      "    DESCRIPTION\t\"First draft\"\n"
      "    ::= { quorvane 2 }\n";
  // The node under enterprises is numbered by kEnterpriseNumber; the module identity and the
  // gateway node hang below it.
  text += fmt::format("quorvane          OBJECT IDENTIFIER ::= {{ enterprises {} }}\n", maker::kEnterpriseNumber);
  text +=
      "gateway OBJECT IDENTIFIER::= { quorvane 1 }\n"
      "application OBJECT IDENTIFIER::= { gateway 1 }\n"
      "data OBJECT IDENTIFIER::= { application 1 }\n"
      "hellostring OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only  STATUS current  DESCRIPTION \"\" ::= { "
      "data 1}\n"
      "countin  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-only  STATUS current  DESCRIPTION \"\" ::= { data "
      "2}\n"
      "countout  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-write STATUS current  DESCRIPTION \"\" ::= { data "
      "3}\n"
      "bufferin OBJECT IDENTIFIER::= { data 4 }\n";
  BlockLines(text, "bufferin", "read-only");
  text += " bufferinval OBJECT IDENTIFIER::= { bufferin 9 }\n";
  ValueLines(text, values.read, "bufferinval", kReadOnlyInteger, kReadOnlyString, "bufferinval");
  text += "bufferout OBJECT IDENTIFIER::= { data 5 }\n";
  BlockLines(text, "bufferout", "read-write");
  text += " bufferoutval OBJECT IDENTIFIER::= { bufferout 9 }\n";
  ValueLines(text, values.write, "bufferoutval", kReadWriteInteger, kReadWriteString, "bufferoutval");
  text +=
      "traps OBJECT IDENTIFIER::= { application 2 }\n"
      " trapsval OBJECT IDENTIFIER::= { traps 1 }\n";
  // The trap objects repeat the read values in the same order and syntax, always named trapval
  // plus the number, whatever the description.
  for (std::size_t n = 1; n <= values.read.size(); ++n) {
    const MibValue& value = values.read[n - 1];
    text += fmt::format("trapval{}{}\"{}\" ::= {{ trapsval {} }}\n", n,
                        value.integer ? kReadOnlyInteger : kReadOnlyString, value.description, n);
  }
  text += "END\n";
  return text;
}

}  // namespace kp
