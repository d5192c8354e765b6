#pragma once

class QWidget;

namespace kp {

struct AppState;
class Dialogs;

// The main window's actions that write the device description files of the sibling products from the open
// configuration: each asks for the file in a save dialog starting in the configuration folder, then writes
// it atomically; a fault is shown in an error box.

// The CANopen EDS file (an existing file is replaced).
void CreateEdsFile(AppState& app, Dialogs& dialogs, QWidget* parent);
// The PROFIBUS GSD file: text 2404 without ParGen.xml; ".gsd" appended unless present; text 2403 before
// replacing a file.
void CreateGsdFile(AppState& app, Dialogs& dialogs, QWidget* parent);
// The SNMP MIB module: ".mib" appended to a name without extension; text 2405 before replacing a file.
void CreateMibFile(AppState& app, Dialogs& dialogs, QWidget* parent);

}  // namespace kp
