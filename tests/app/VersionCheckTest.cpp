/*
 * Checks the pure helpers behind the online version check. They read a version number out of a
 * server reply and decide whether it is newer than the local one. They also parse the configured
 * server address, build the query URL from it, and let only a 2xx HTTP status count. Each test
 * runs a table of inputs through one helper and names the failing input in its message.
 */
#include "app/VersionCheck.h"

#include <gtest/gtest.h>

namespace kp::test {
namespace {

// "VER. 1.010" is read after its first blank as "1.010"; characters one, three, four and five are
// '1','0','1','0', so 1010. Characters after the fifth are ignored ("1.0099" gives 1009) and the
// second is not checked ("1,234" gives 1234). A leading space makes the part read start at "VER.",
// so that case gives -1.
TEST(ConvVersion, ReadsCharactersOneThreeFourAndFiveAfterTheFirstBlank) {
  const struct {
    const char* text;
    std::int32_t expected;
  } cases[] = {
      {"1.009", 1009},       {"VER. 1.010", 1010}, {"VER.   2.345  ", 2345},  {" VER. 2.345", -1},
      {"1.0099", 1009},      {"1.01", -1},         {"VER. 1.01", -1},         {"", -1},
      {"VER.", -1},          {"1.0a9", -1},        {"VER. 1.009 beta", 1009}, {"1,234", 1234},
      {"\t1.009\r\n", 1009},
  };
  for (const auto& c : cases) EXPECT_EQ(Conv_Version(c.text), c.expected) << '"' << c.text << '"';
}

// A reply counts as newer only when both versions can be read and the reply's number is strictly
// greater; equal, lower, empty or non-version replies all give false.
TEST(ConvVersion, DecidesWhetherAReplyIsNewer) {
  const struct {
    const char* reply;
    const char* local;
    bool newer;
  } cases[] = {
      {"VER. 1.010", "1.009", true},
      {"VER. 1.009", "1.009", false},
      {"VER. 1.008", "1.009", false},
      {"1.010", "1.009", true},
      {"  VER. 2.000\r\n", "1.009", true},
      {"VER. 0.000", "1.009", false},
      {"ver. 0.000", "1.009", false},
      {"Ver. 0.000", "1.009", false},
      {"", "1.009", false},
      {" \r\n", "1.009", false},
      {"VER. 1.01", "0.001", false},  // four characters: not a version, even though 1.01 is above 0.001
      {"VER. 1.010", "1.0", false},   // a local version that cannot be read never reports an update
      {"<html>Not found</html>", "1.009", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsNewerVersionReply(c.reply, c.local), c.newer) << '"' << c.reply << "\" against " << c.local;
  }
}

// The scheme may be left out or written in any letter case, the port defaults to 80, a trailing
// slash is dropped from the base path and IPv6 brackets are removed from the host.
TEST(HttpServerAddress, ParsesPlainHttpAddressesOnly) {
  const auto ok = [](const char* text, const char* host, int port, const char* base) {
    const auto server = ParseHttpServer(text);
    ASSERT_TRUE(server) << text;
    EXPECT_EQ(server->host, host) << text;
    EXPECT_EQ(server->port, port) << text;
    EXPECT_EQ(server->basePath, base) << text;
  };
  ok("http://www.example.com", "www.example.com", 80, "");
  ok("HTTP://www.example.com:8080/site/", "www.example.com", 8080, "/site");
  ok("192.168.1.2", "192.168.1.2", 80, "");
  ok("http://[::1]:81", "::1", 81, "");
  // The built-in server address must itself parse, on port 80 with no base path.
  ok(MakerServer, ParseHttpServer(MakerServer)->host.c_str(), 80, "");
  for (const char* bad : {"https://www.example.com", "ftp://h", "http://", "http://:80", "http://h:0", "http://h:70000",
                          "http://h:", "http://h:8o", "http://user@h", "http://[::1", "http://[::1]x",
                          // the address is the start of a URL: nothing in it may move the query elsewhere
                          "http://h?x", "http://h#x", "http://h x", "http://h%41", "http://[h]", "http://[]",
                          "http://h/a?b", "http://h/a#b", "http://h/a b", "http://h/a\tb", "http://h/\xC3\xA0"}) {
    EXPECT_FALSE(ParseHttpServer(bad)) << bad;
  }
}

// The rebuilt URL has a lower-case scheme, drops an explicit port 80, keeps other ports and IPv6
// brackets, and puts the base path before the fixed query path.
TEST(HttpServerAddress, TheVersionQueryAsksForTheProductUnderTheServerAddress) {
  const struct {
    const char* server;
    const char* url;
  } cases[] = {
      {"http://www.example.com", "http://www.example.com/home/download/GetversionSW.asp?nomesw=KP40318"},
      {"www.example.com:80/", "http://www.example.com/home/download/GetversionSW.asp?nomesw=KP40318"},
      {"HTTP://127.0.0.1:8080/mirror/", "http://127.0.0.1:8080/mirror/home/download/GetversionSW.asp?nomesw=KP40318"},
      {"http://[::1]:81", "http://[::1]:81/home/download/GetversionSW.asp?nomesw=KP40318"},
  };
  for (const auto& c : cases) EXPECT_EQ(VersionQueryUrl(c.server), c.url) << c.server;
  // Appending the query path to MakerServer unchanged means the built-in address already has the
  // form the builder produces.
  EXPECT_EQ(VersionQueryUrl(MakerServer), std::string(MakerServer) + "/home/download/GetversionSW.asp?nomesw=KP40318");
  for (const char* bad : {"", "https://127.0.0.1", "http://h:0", "http://h?x"}) {
    EXPECT_FALSE(VersionQueryUrl(bad)) << bad;
  }
}

// Statuses 200 to 299 pass, so 299 does while 199 and 300 do not; status 0 also gives false.
TEST(ConvVersion, OnlyASuccessStatusCanReportANewerVersion) {
  const struct {
    int status;
    bool newer;
  } cases[] = {{200, true},  {204, true},  {299, true},  {0, false},  {199, false},
               {300, false}, {302, false}, {404, false}, {500, false}};
  for (const auto& c : cases) EXPECT_EQ(IsNewerVersionResponse(c.status, "VER. 9.999", "1.009"), c.newer) << c.status;
  // A success status alone is not enough: the reply must still name a higher version.
  EXPECT_FALSE(IsNewerVersionResponse(200, "VER. 0.000", "1.009"));
}

}  // namespace
}  // namespace kp::test
