// gt40318-sim: a GT40318 converter on this machine for the updater. It listens on a loopback address at the
// application port, the boot port and the secondary boot port, keeps a 512 KiB flash, and can lose,
// duplicate and delay datagrams. docs/UPDATE-PROTOCOL.md describes what it answers.
#include <fmt/format.h>

#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <csignal>
#include <iostream>
#include <string>

#include "base/AtomicFile.h"
#include "base/NumberRule.h"
#include "sim/FlashReport.h"
#include "sim/SimServer.h"

namespace {

// Set by the signal handler and read by Serve, which returns within about 100 ms so the final dump
// and statistics can run.
std::atomic<bool> gStop{false};

// Only stores the flag; all shutdown work happens after Serve returns.
extern "C" void OnSignal(int /*signal*/) { gStop.store(true); }

// Nothing when the file cannot be read. The size is not checked here; LoadFlash and
// PrintFlashReport each check it.
std::optional<std::vector<std::uint8_t>> ReadFlash(const std::string& file) {
  const auto bytes = kp::ReadWholeFile(file);
  if (!bytes) return std::nullopt;
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

bool WriteFlash(const std::string& file, std::span<const std::uint8_t> flash) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the file is written as bytes.
  const auto error =
      kp::WriteFileAtomically(file, std::string_view(reinterpret_cast<const char*>(flash.data()), flash.size()));
  // WriteFileAtomically yields an error text on failure; it is printed here, and the caller
  // decides whether to stop.
  if (error) std::cerr << "gt40318-sim: cannot write " << file << ": " << *error << '\n';
  return !error;
}

// Splits at commas and trims each piece before parsing it as a number, so "0x108, 0x109" gives two
// words. A trailing comma ends the list without adding a word. Any unparsable piece, an empty list
// or more than 8 words yields nothing.
std::optional<std::vector<std::uint32_t>> ParseWords(const std::string& text) {
  std::vector<std::uint32_t> words;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const auto value = kp::ParseNumber(kp::Trim(rest.substr(0, comma)));
    if (!value) return std::nullopt;
    words.push_back(static_cast<std::uint32_t>(*value));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (words.empty() || words.size() > 8) return std::nullopt;
  return words;
}

// Exit codes: 2 for bad options or input files, 1 for failures at run time (ports, keep file,
// dumps, ports file), 0 otherwise.
int Run(int argc, char* argv[]) {
  CLI::App app{"gt40318-sim: a simulated GT40318 converter for Ethernet_Update (UDP on a loopback address)"};
  std::string address = "127.0.0.1";
  kp::sim::Ports ports;
  std::string portsFile;
  std::string flashFile;
  std::string dumpFile;
  std::string showFile;
  std::string words = "0x108,0x109";
  bool printConfig = false;
  bool startInBoot = false;
  bool quiet = false;
  int restartMs = 100;
  kp::sim::Impairments impairments;
  kp::sim::ConverterOptions options;
  // Read as plain milliseconds and turned into Impairments::delay only after parsing.
  int delayMs = 30;
  app.add_option("--address", address, "Address to listen on (default 127.0.0.1)");
  app.add_option("--app-port", ports.application, "Application port (default 10000; 0: any free port)");
  app.add_option("--boot-port", ports.boot, "Boot port (default 2008; 0: any free port)");
  app.add_option("--boot-port-sec", ports.bootSec, "Secondary boot port (default 2007; 0: any free port)");
  app.add_option("--ports-file", portsFile,
                 "Once listening, write the ports as APP,BOOT,BOOTSEC to this file (the form of KP_UPDATE_PORTS)");
  app.add_option("--flash", flashFile, "Start from this flash image (a dump of 524288 bytes)");
  app.add_option("--dump", dumpFile,
                 "Write the flash to this file whenever the application starts again and when the simulator stops");
  app.add_flag("--print-config", printConfig,
               "Print the firmware record and the configuration whenever the application starts again");
  app.add_option("--show", showFile, "Print what a flash dump holds and exit");
  app.add_option("--protection-words", words, "The protection words the flash is locked with (default 0x108,0x109)");
  app.add_option("--loss", impairments.lossPercent, "Percentage of datagrams lost, each direction")
      ->check(CLI::Range(0.0, 100.0));
  app.add_option("--duplicate", impairments.duplicatePercent, "Percentage of datagrams delivered twice")
      ->check(CLI::Range(0.0, 100.0));
  app.add_option("--delay", impairments.delayPercent, "Percentage of datagrams delivered late")
      ->check(CLI::Range(0.0, 100.0));
  app.add_option("--delay-ms", delayMs, "How late a delayed datagram arrives (default 30 ms)")
      ->check(CLI::Range(0, 10000));
  app.add_option("--seed", impairments.seed, "Seed of the network's faults (default 1)");
  app.add_option("--restart-ms", restartMs, "Silence while switching between application and boot loader (100)")
      ->check(CLI::Range(0, 60000));
  app.add_flag("--start-in-boot", startInBoot, "Start in the boot loader instead of the application");
  std::string stuckBit;
  app.add_option("--stuck-bit", stuckBit, "A faulty flash byte at this address: its lowest bit stays 0");
  std::string keepFile;
  app.add_option("--keep", keepFile,
                 "Keep the flash in this file: read at start when it exists, every change written at once (so a "
                 "killed simulator loses nothing, as flash would)");
  int powerOffAfterWrites = 0;
  app.add_option("--power-off-after-writes", powerOffAfterWrites,
                 "The power fails after this many Write commands: the simulator kills itself at once")
      ->check(CLI::Range(1, 1000000));
  app.add_option("--power-glitches", options.glitchesOnBoot,
                 "The next this many restarts into the boot loader come back up in the application")
      ->check(CLI::Range(0, 100));
  int sessionMs = 10000;
  app.add_option("--session-timeout-ms", sessionMs, "An unused updater session ends after this long (10000)")
      ->check(CLI::Range(1, 600000));
  app.add_flag("-q,--quiet", quiet, "Print nothing but errors");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help prints the usage and ends well; a wrong option ends with 2, as the command-line tool does.
    return app.exit(error) == 0 ? 0 : 2;
  }

  // --show only reads a dump and opens no sockets. A dump of the wrong size still gets its
  // one-line report, but the exit code is 1.
  if (!showFile.empty()) {
    const auto flash = ReadFlash(showFile);
    if (!flash) {
      std::cerr << "gt40318-sim: cannot read " << showFile << '\n';
      return 2;
    }
    kp::sim::PrintFlashReport(std::cout, *flash);
    return flash->size() == kp::updater::kFlashSize ? 0 : 1;
  }

  kp::Ipv4Bytes ip{};
  // A true result from ParseIpAddress means the text was refused.
  if (kp::ParseIpAddress(address, ip)) {
    std::cerr << "gt40318-sim: " << address << " is not an IPv4 address\n";
    return 2;
  }
  const auto parsedWords = ParseWords(words);
  if (!parsedWords) {
    std::cerr << "gt40318-sim: --protection-words takes 1 to 8 numbers separated by commas\n";
    return 2;
  }
  options.protectionWords = *parsedWords;
  options.restartTime = std::chrono::milliseconds(restartMs);
  options.startInBootLoader = startInBoot;
  options.sessionTimeout = std::chrono::milliseconds(sessionMs);
  // 0 is the default and means no power failure, since the range check applies only when the
  // option is given.
  if (powerOffAfterWrites > 0) options.powerOffAfterWrites = static_cast<std::uint64_t>(powerOffAfterWrites);
  if (!stuckBit.empty()) {
    const auto faulty = kp::ParseNumber(kp::Trim(stuckBit));
    // Negative values are refused before the cast to 32 bits, so the address must lie within the
    // flash.
    if (!faulty || *faulty < 0 || static_cast<std::uint32_t>(*faulty) >= kp::updater::kFlashSize) {
      std::cerr << "gt40318-sim: --stuck-bit takes a flash address below 0x80000\n";
      return 2;
    }
    options.stuckBit = static_cast<std::uint32_t>(*faulty);
  }
  impairments.delay = std::chrono::milliseconds(delayMs);

  // The server is opened before any flash is loaded; LoadFlash then powers the converter up anew.
  auto opened = kp::sim::SimServer::Open(ip, ports, options, impairments);
  if (auto* error = std::get_if<std::string>(&opened)) {
    std::cerr << "gt40318-sim: " << *error << '\n';
    return 1;
  }
  auto& server = std::get<kp::sim::SimServer>(opened);
  if (!flashFile.empty()) {
    const auto flash = ReadFlash(flashFile);
    // LoadFlash refuses any image whose size differs from the flash's.
    if (!flash || !server.Device().LoadFlash(*flash)) {
      std::cerr << "gt40318-sim: " << flashFile << " is not a flash image of " << kp::updater::kFlashSize << " bytes\n";
      return 2;
    }
  }

  int keep = -1;
  if (!keepFile.empty()) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open(2) takes the mode as a variadic argument.
    keep = ::open(keepFile.c_str(), O_RDWR | O_CREAT, 0644);
    const auto kept = keep >= 0 ? ReadFlash(keepFile) : std::nullopt;
    if (keep < 0 || !kept) {
      std::cerr << "gt40318-sim: cannot use " << keepFile << '\n';
      return 1;
    }
    // An empty keep file keeps the current flash, which is the --flash image or the blank one. A
    // non-empty keep file is loaded after --flash, so it wins over it.
    if (!kept->empty() && !server.Device().LoadFlash(*kept)) {
      std::cerr << "gt40318-sim: " << keepFile << " is not a flash image of " << kp::updater::kFlashSize << " bytes\n";
      return 2;
    }
    const auto flash = server.Device().Flash();
    // Copies bytes [begin, end) of the live flash to the same offsets in the file. pwrite may
    // write only part of the range, so the loop repeats until done and stops quietly on an error
    // or on 0.
    const auto writeRange = [keep, flash](std::uint32_t begin, std::uint32_t end) {
      // The page cache keeps what was written when the process is killed.
      std::size_t at = begin;
      while (at < end) {
        const auto n = ::pwrite(keep, flash.data() + at, end - at, static_cast<off_t>(at));
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
    };
    // The whole image is written once, so the file matches the flash before the first change is
    // reported.
    writeRange(0, static_cast<std::uint32_t>(flash.size()));
    server.Device().OnFlashChanged(writeRange);
  }
  // SIGKILL ends the process at once, so neither the dump nor the statistics run, much as with a
  // real power cut.
  server.OnPowerOff([] { std::raise(SIGKILL); });

  // SIGINT and SIGTERM only set the stop flag, so Serve returns and the final dump and statistics
  // still run.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  const kp::sim::Ports bound = server.BoundPorts();
  if (!quiet) {
    std::cout << fmt::format("GT40318 simulator on {}: application port {}, boot port {}, secondary boot port {}",
                             address, bound.application, bound.boot, bound.bootSec)
              << std::endl;
  }
  // Written after binding, so ports chosen by the system (0) appear as their real numbers. A
  // returned error text ends the run with 1.
  if (!portsFile.empty() &&
      kp::WriteFileAtomically(portsFile, fmt::format("{},{},{}\n", bound.application, bound.boot, bound.bootSec))) {
    std::cerr << "gt40318-sim: cannot write " << portsFile << '\n';
    return 1;
  }

  // Runs inside Serve each time the converter's application starts, so the dump shows the flash
  // after each update.
  server.Serve(gStop, [&] {
    if (!quiet) std::cout << "The application started." << std::endl;
    if (!dumpFile.empty()) WriteFlash(dumpFile, server.Device().Flash());
    if (printConfig) kp::sim::PrintFlashReport(std::cout, server.Device().Flash());
    std::cout.flush();
  });

  // The final dump runs whenever the simulator stops through the stop flag; a failure to write it
  // gives exit code 1.
  if (!dumpFile.empty() && !WriteFlash(dumpFile, server.Device().Flash())) return 1;
  if (!quiet) {
    const auto& device = server.Device().Stats();
    const auto& network = server.Network();
    std::cout << fmt::format(
                     "Stopped. Requests executed {}, answered again {}, stale {}, malformed {}; datagrams received "
                     "{}, dropped {}, duplicated {}, delayed {}.",
                     device.executed, device.repeatedReplies, device.stale, device.malformed, network.received,
                     network.dropped, network.duplicated, network.delayed)
              << std::endl;
  }
  return 0;
}

}  // namespace

// Any exception that leaves Run becomes a message and exit code 1.
int main(int argc, char* argv[]) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "gt40318-sim: " << error.what() << '\n';
    return 1;
  }
}
