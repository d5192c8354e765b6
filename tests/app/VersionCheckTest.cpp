#include "app/VersionCheck.h"

#include <gtest/gtest.h>

#include "LocalHttpServer.h"

namespace kp::test {
namespace {

using namespace std::chrono_literals;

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
  ok(MakerServer, ParseHttpServer(MakerServer)->host.c_str(), 80, "");
  for (const char* bad : {"https://www.example.com", "ftp://h", "http://", "http://:80", "http://h:0", "http://h:70000",
                          "http://h:", "http://h:8o", "http://user@h", "http://[::1", "http://[::1]x"}) {
    EXPECT_FALSE(ParseHttpServer(bad)) << bad;
  }
}

std::string Reply(const std::string& statusLine, const std::string& body, const std::string& headers = {}) {
  return statusLine + "\r\nContent-Type: text/html\r\n" + headers + "\r\n" + body;
}

TEST(CheckVersion, AsksTheServerAndComparesItsReply) {
  const struct {
    const char* name;
    std::string response;
    const char* local;
    bool newer;
  } cases[] = {
      {"newer version", Reply("HTTP/1.1 200 OK", "VER. 1.010"), "1.009", true},
      {"same version", Reply("HTTP/1.1 200 OK", "VER. 1.009\r\n"), "1.009", false},
      {"older version", Reply("HTTP/1.0 200 OK", "VER. 1.000"), "1.009", false},
      {"no version, upper case", Reply("HTTP/1.1 200 OK", "VER. 0.000"), "1.009", false},
      {"no version, lower case", Reply("HTTP/1.1 200 OK", "ver. 0.000"), "1.009", false},
      {"four-character version", Reply("HTTP/1.1 200 OK", "VER. 1.01"), "0.001", false},
      {"bare version", Reply("HTTP/1.1 200 OK", "1.010"), "1.009", true},
      {"content length", Reply("HTTP/1.1 200 OK", "VER. 1.010trailing", "Content-Length: 10\r\n"), "1.009", true},
      {"body cut short", Reply("HTTP/1.1 200 OK", "VER. 1.010", "Content-Length: 40\r\n"), "1.009", false},
      {"bare line feeds", "HTTP/1.0 200 OK\nContent-Type: text/plain\n\nVER. 1.010", "1.009", true},
      {"not found", Reply("HTTP/1.1 404 Not Found", "VER. 9.999"), "1.009", false},
      {"server error", Reply("HTTP/1.1 500 Internal Server Error", "VER. 9.999"), "1.009", false},
      {"redirection", Reply("HTTP/1.1 302 Found", "VER. 9.999", "Location: /elsewhere\r\n"), "1.009", false},
      {"chunked", Reply("HTTP/1.1 200 OK", "a\r\nVER. 9.999\r\n0\r\n\r\n", "Transfer-Encoding: chunked\r\n"), "1.009",
       false},
      {"not HTTP", "VER. 9.999", "1.009", false},
      {"empty reply", "", "1.009", false},
      {"oversized body", Reply("HTTP/1.1 200 OK", "VER. 9.999" + std::string(70000, ' ')), "1.009", false},
  };
  for (const auto& c : cases) {
    LocalHttpServer server(c.response);
    EXPECT_EQ(Check_Version(server.Address(), 5s, c.local), c.newer) << c.name;
    EXPECT_EQ(server.Requests().size(), 1U) << c.name;
  }
}

TEST(CheckVersion, SendsAnHttp10GetForTheProductOnTheServer) {
  LocalHttpServer server(Reply("HTTP/1.1 200 OK", "VER. 0.000"));
  EXPECT_FALSE(Check_Version(server.Address(), 5s));
  EXPECT_FALSE(Check_Version(server.Address() + "/mirror/", 5s));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_TRUE(requests[0].starts_with("GET /home/download/GetversionSW.asp?nomesw=KP40318 HTTP/1.0\r\n"))
      << requests[0];
  EXPECT_NE(requests[0].find("\r\nHost: " + server.Address().substr(7) + "\r\n"), std::string::npos) << requests[0];
  EXPECT_EQ(requests[0].find("Cookie"), std::string::npos);
  EXPECT_TRUE(requests[1].starts_with("GET /mirror/home/download/GetversionSW.asp?nomesw=KP40318 HTTP/1.0\r\n"))
      << requests[1];
}

TEST(CheckVersion, AServerThatNeverAnswersEndsWithTheTimeOut) {
  LocalHttpServer server("HTTP/1.1 200 OK\r\n\r\nVER. 9.999", /*answer=*/false);
  EXPECT_FALSE(Check_Version(server.Address(), 200ms));
  EXPECT_EQ(server.Requests().size(), 1U);
}

TEST(CheckVersion, NoServerOrAnUnusableAddressMeansNoNewerVersion) {
  EXPECT_FALSE(Check_Version("http://127.0.0.1:" + std::to_string(LocalHttpServer::UnusedPort()), 2s));
  EXPECT_FALSE(Check_Version("https://127.0.0.1", 2s));
  EXPECT_FALSE(Check_Version("", 2s));
}

}  // namespace
}  // namespace kp::test
