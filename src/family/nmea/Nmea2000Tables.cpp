#include "family/nmea/Nmea2000Tables.h"

namespace kp {

const PgnReceiveTable& Nmea2000ReceiveTable() {
  static const PgnReceiveTable table = MakePgnReceiveTable({
      .file = "NMEA_2000_Receive.xml",
      .root = "Receive_NMEA_2000",
      .numberHeader = 1706,
      // Data Page (none), PGN, Source Address, Transport Protocol, Fast Packet, Start Byte, Num Byte, Cancel
      // Data, Mnemonic.
      .headers = {0, 1707, 1708, 1709, 1710, 1711, 1712, 1713, 1714},
      .pgnLast = 0x1FFFF,
      .rowPrefix = 1715,
      .dataPage = 0,
      .pgn = 1716,
      .sourceAddress = 1717,
      .transportStart = 1718,
      .transportSum = 1719,
      .fastStart = 1720,
      .fastSum = 1721,
      .tooManyBytes = 1722,
      .singleBoth = 1724,
      .singleStart = 1725,
      .singleNum = 1726,
      .singleSum = 1727,
  });
  return table;
}

const PgnTransmitTable& Nmea2000TransmitTable() {
  static const PgnTransmitTable table = MakePgnTransmitTable({
      .file = "NMEA_2000_Transmit.xml",
      .root = "Transmit_NMEA_2000",
      .numberHeader = 1806,
      // Priority, Data Page (none), PGN, Source Address, Fast Packet, Num Byte, Request, Data Change, On Timer,
      // Send Timer, Mnemonic.
      .headers = {1807, 0, 1808, 1809, 1811, 1812, 1810, 1813, 1826, 1814, 1815},
      .pgnLast = 0x1FFFF,
      .sourceAddressLast = 239,
      .numByteFirst = 0,
      .numByteMissing = "",
      .rowPrefix = 1816,
      .priority = 1817,
      .dataPage = 0,
      .pgn = 1818,
      .sourceAddress = 1819,
      .numByte = 1820,
      .tooManyBytes = 1822,
      .sendTimer = 1824,
  });
  return table;
}

}  // namespace kp
