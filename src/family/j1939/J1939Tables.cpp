#include "family/j1939/J1939Tables.h"

namespace kp {

const PgnReceiveTable& J1939ReceiveTable() {
  static const PgnReceiveTable table = MakePgnReceiveTable({
      .file = "J1939_Receive.xml",
      .root = "Receive_J1939",
      .numberHeader = 1906,
      // Data Page, PGN, Source Address, Transport Protocol, Fast Packet (none), Start Byte, Num Byte, Cancel
      // Data, Mnemonic.
      .headers = {1907, 1908, 1909, 1910, 0, 1911, 1912, 1913, 1914},
      .pgnLast = 0xFFFF,
      .rowPrefix = 1915,
      .dataPage = 1916,
      .pgn = 1917,
      .sourceAddress = 1918,
      .transportStart = 1919,
      .transportSum = 1920,
      .fastStart = 0,
      .fastSum = 0,
      .tooManyBytes = 1921,
      .singleBoth = 1923,
      .singleStart = 1924,
      .singleNum = 1925,
      .singleSum = 1926,
  });
  return table;
}

const PgnTransmitTable& J1939TransmitTable() {
  static const PgnTransmitTable table = MakePgnTransmitTable({
      .file = "J1939_Transmit.xml",
      .root = "Transmit_J1939",
      .numberHeader = 2006,
      // Priority, Data Page, PGN, Source Address, Fast Packet (none), Num Byte, Request, Data Change, On Timer,
      // Send Timer, Mnemonic.
      .headers = {2007, 2008, 2009, 2010, 0, 2012, 2013, 2011, 2025, 2014, 2015},
      .pgnLast = 0xFFFF,
      .sourceAddressLast = 255,
      .numByteFirst = 1,
      .numByteMissing = "8",
      .rowPrefix = 2016,
      .priority = 2017,
      .dataPage = 2018,
      .pgn = 2019,
      .sourceAddress = 2020,
      .numByte = 2021,
      .tooManyBytes = 2022,
      .sendTimer = 2023,
  });
  return table;
}

}  // namespace kp
