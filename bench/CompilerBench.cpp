// Compiling a configuration of the largest size the editors write (512 KNX rows, 512 BACnet read rows and
// 512 write rows) into both images, beside only parsing the same three files with pugixml.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <random>
#include <string>

#include "compiler/BankImages.h"
#include "compiler/Compiler.h"

namespace {

namespace fs = std::filesystem;

void Save(pugi::xml_document& doc, const fs::path& path) {
  doc.append_child(pugi::node_comment).set_value("SW_VERSION = 1.009");
  doc.save_file(path.c_str(), "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
}

void SetAll(pugi::xml_node row, std::initializer_list<std::pair<const char*, std::string>> values) {
  for (const auto& [name, value] : values) row.append_attribute(name).set_value(value.c_str());
}

// A configuration folder with full tables, removed when the benchmark program ends.
class MaximalProject {
 public:
  MaximalProject() {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("kp40318-bench-" + std::to_string(random()));
    fs::create_directories(dir_);
    WriteParGen();
    WriteBacnet();
    WriteKnx();
  }
  ~MaximalProject() {
    std::error_code error;
    fs::remove_all(dir_, error);
  }
  MaximalProject(const MaximalProject&) = delete;
  MaximalProject& operator=(const MaximalProject&) = delete;

  const fs::path& Dir() const { return dir_; }

 private:
  void WriteParGen() {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Par_Gen");
    const std::pair<const char*, const char*> elements[] = {{"BACnet_Master_Type", "0"},
                                                            {"BACnet_Master_IP1", "10"},
                                                            {"BACnet_Master_IP2", "1"},
                                                            {"BACnet_Master_IP3", "2"},
                                                            {"BACnet_Master_IP4", "3"},
                                                            {"BACnet_Master_SM1", "255"},
                                                            {"BACnet_Master_SM2", "255"},
                                                            {"BACnet_Master_SM3", "255"},
                                                            {"BACnet_Master_SM4", "0"},
                                                            {"BACnet_Master_EN_GAT", "1"},
                                                            {"BACnet_Master_GAT1", "10"},
                                                            {"BACnet_Master_GAT2", "1"},
                                                            {"BACnet_Master_GAT3", "2"},
                                                            {"BACnet_Master_GAT4", "254"},
                                                            {"BACnet_Master_Port", "47808"},
                                                            {"BACnet_Master_IP_Device_Name", "benchmark"},
                                                            {"BACnet_Master_Dev_Instance", "4711"},
                                                            {"BACnet_Master_TimeOut_Polling", "3000"},
                                                            {"BACnet_Master_Ser_Baud", "3"},
                                                            {"BACnet_Master_Ser_Par", "0"},
                                                            {"BACnet_Master_Ser_Device_Name", "devicename1"},
                                                            {"BACnet_Master_Ser_MAC_Address", "0"},
                                                            {"BACnet_Master_Ser_Max_Master", "1"},
                                                            {"BACnet_Master_Ser_Max_Info_Frames", "1"},
                                                            {"BACnet_Master_Ser_Dev_Instance", "0"},
                                                            {"KNX_TYPE", "0"},
                                                            {"KNX_ID_DEV", "1.1.200"}};
    for (const auto& [name, value] : elements) root.append_child(name).text().set(value);
    Save(doc, dir_ / "ParGen.xml");
  }

  void WriteBacnet() {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("BACnet_Master_Access");
    pugi::xml_node read = root.append_child("BACnet_Read");
    pugi::xml_node write = root.append_child("BACnet_Write");
    for (int i = 0; i < 512; ++i) {
      const std::string n = std::to_string(i);
      const std::string device = "192.168." + std::to_string(1 + i / 200) + "." + std::to_string(1 + i % 200);
      SetAll(read.append_child("row"), {{"Enable", "Y"},
                                        {"IP_Address_Slave_ID", device},
                                        {"Object_Type", "Analog Input"},
                                        {"Instance", n},
                                        {"Property", "Present Value (85)"},
                                        {"NumByte", "4"},
                                        {"Enable_Destination", i % 8 == 0 ? "Y" : "N"},
                                        {"Destination_Network", "5"},
                                        {"Destination_Length", "6"},
                                        {"Destination_Address", "10.0.0.5:47808"},
                                        {"PollTime", "1000"},
                                        {"MaxError", "3"},
                                        {"Position", std::to_string((i * 2) % 1440)},
                                        {"StartBit", "0"},
                                        {"Mnemonic", "Room temperature " + n}});
      SetAll(write.append_child("row"), {{"Enable", "Y"},
                                         {"IP_Address_Slave_ID", device},
                                         {"Object_Type", "Analog Value"},
                                         {"Data_Type", "Real"},
                                         {"Instance", n},
                                         {"Property", "Present Value (85)"},
                                         {"Priority", "8"},
                                         {"NumByte", "4"},
                                         {"Enable_Destination", "N"},
                                         {"Destination_Network", ""},
                                         {"Destination_Length", "M3"},
                                         {"Destination_Address", "1, 2, 3"},
                                         {"OnChange", "Y"},
                                         {"OnTimer", "Y"},
                                         {"PollTime", "60000"},
                                         {"MaxError", "3"},
                                         {"Position", std::to_string((i * 2 + 1) % 1440)},
                                         {"StartBit", "0"},
                                         {"Mnemonic", "Set point " + n}});
    }
    Save(doc, dir_ / "BACnet_Master_Access.xml");
  }

  void WriteKnx() {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("BACnet_to_KNX");
    root.append_child("KNX_in_Read");
    pugi::xml_node write = root.append_child("KNX_in_Write");
    for (int i = 0; i < 512; ++i) {
      const std::string group =
          std::to_string(i / 256) + "/" + std::to_string((i / 32) % 8) + "/" + std::to_string(i % 256);
      SetAll(write.append_child("row"), {{"Enable", "Y"},
                                         {"Source_Address", "1.1." + std::to_string(1 + i % 250)},
                                         {"Destination_Address", group},
                                         {"APCI", i % 2 ? "Read" : "Write"},
                                         {"Priority", "Low"},
                                         {"Format", "Float to Int"},
                                         {"Extended", "N"},
                                         {"ReTest", "N"},
                                         {"On_Command", "N"},
                                         {"On_Change", "Y"},
                                         {"On_Timer", i % 4 == 0 ? "Y" : "N"},
                                         {"Poll_Time", "5000"},
                                         {"Position", std::to_string(i % 1400)},
                                         {"Bit_Mode", i % 3 == 0 ? "2" : "No"},
                                         {"Length", "2"},
                                         {"Mnemonic", "Actuator " + std::to_string(i)}});
    }
    Save(doc, dir_ / "KNX_SetAccess.xml");
  }

  fs::path dir_;
};

const MaximalProject& Project() {
  static const MaximalProject project;
  return project;
}

std::int64_t FileBytes() {
  std::int64_t total = 0;
  for (const char* name : {"ParGen.xml", "BACnet_Master_Access.xml", "KNX_SetAccess.xml"}) {
    total += static_cast<std::int64_t>(fs::file_size(Project().Dir() / name));
  }
  return total;
}

void BM_CompileMaximalProject(benchmark::State& state) {
  const kp::ProjectFiles files = kp::ProjectFiles::InFolder(Project().Dir());
  const auto compiler = std::make_unique<kp::CompilerState>();
  for (auto _ : state) {
    const kp::CompileResult result = kp::CompileProject(files, *compiler);
    if (result.Abandoned() || compiler->config.BacnetPointCount != 1024 || compiler->config.KnxPointCount != 512) {
      state.SkipWithError("the maximal project did not compile in full");
      break;
    }
    benchmark::DoNotOptimize(compiler->bank2.data());
  }
  state.SetBytesProcessed(state.iterations() * FileBytes());
  state.counters["xml_bytes"] = static_cast<double>(FileBytes());
}
BENCHMARK(BM_CompileMaximalProject)->Unit(benchmark::kMicrosecond);

void BM_ParseMaximalProjectOnly(benchmark::State& state) {
  for (auto _ : state) {
    for (const char* name : {"ParGen.xml", "BACnet_Master_Access.xml", "KNX_SetAccess.xml"}) {
      pugi::xml_document doc;
      const auto parsed =
          doc.load_file((Project().Dir() / name).c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single);
      if (!parsed) state.SkipWithError(parsed.description());
      benchmark::DoNotOptimize(doc.first_child());
    }
  }
  state.SetBytesProcessed(state.iterations() * FileBytes());
}
BENCHMARK(BM_ParseMaximalProjectOnly)->Unit(benchmark::kMicrosecond);

void BM_BuildImagesOfFullTables(benchmark::State& state) {
  const auto compiler = std::make_unique<kp::CompilerState>();
  kp::CompileProject(kp::ProjectFiles::InFolder(Project().Dir()), *compiler);
  for (auto _ : state) {
    benchmark::DoNotOptimize(kp::BuildBank1Image(compiler->config, compiler->bank1));
    benchmark::DoNotOptimize(kp::BuildBank2Image(compiler->knx, compiler->bacnet, 1024, compiler->bank2));
  }
}
BENCHMARK(BM_BuildImagesOfFullTables)->Unit(benchmark::kMicrosecond);

}  // namespace
