#pragma once

#include "family/nmea/PgnTables.h"

namespace kp {

// The NMEA 2000 tables: parameter groups 0 .. 0x1FFFF from source addresses 0 .. 239, received through the
// transport protocol, as fast packets or as single frames (NMEA_2000_Receive.xml), and sent with a Num Byte
// of 0 .. 1440 (NMEA_2000_Transmit.xml). Both files hold their rows directly under the root, without the
// version comment.
const PgnReceiveTable& Nmea2000ReceiveTable();
const PgnTransmitTable& Nmea2000TransmitTable();

}  // namespace kp
