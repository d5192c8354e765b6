// bench_parse_only PROJECT_DIR: parses the three files of a configuration with pugixml (the options the
// compiler's reader uses) and exits; the floor that bench/compile-vs-parse.sh sets `kp40318 compile` beside.
#include <cstdio>
#include <filesystem>
#include <pugixml.hpp>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: bench_parse_only PROJECT_DIR\n", stderr);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  for (const char* name : {"ParGen.xml", "BACnet_Master_Access.xml", "KNX_SetAccess.xml"}) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_file((dir / name).c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!parsed) {
      std::fprintf(stderr, "%s: %s\n", name, parsed.description());
      return 1;
    }
  }
  return 0;
}
