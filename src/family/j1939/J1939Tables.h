#pragma once

#include "family/nmea/PgnTables.h"

namespace kp {

// The SAE J1939 tables, the twins of the NMEA 2000 tables: a Data Page ("0" or "1") before each PGN,
// parameter groups 0 .. 0xFFFF, no fast packets; received from source addresses 0 .. 239 through the
// transport protocol or as single frames (J1939_Receive.xml), sent from source addresses 0 .. 255 with a Num
// Byte of 1 .. 1440, "8" when the file lacks it (J1939_Transmit.xml). Both files hold their rows directly
// under the root, without the version comment.
const PgnReceiveTable& J1939ReceiveTable();
const PgnTransmitTable& J1939TransmitTable();

}  // namespace kp
