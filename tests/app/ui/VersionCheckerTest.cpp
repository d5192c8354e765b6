// The version check against a real HTTP server on the loopback interface, on the event loop.
#include "app/ui/VersionChecker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <optional>

#include "app/LocalHttpServer.h"

namespace kp::test {
namespace {

using namespace std::chrono_literals;

// Runs one check and waits for its report: nothing when none came within 20 s.
std::optional<bool> Check(const std::string& server, std::chrono::milliseconds timeout,
                          const std::string& local = SoftwareVersion) {
  VersionChecker checker;
  QSignalSpy spy(&checker, &VersionChecker::finished);
  checker.Start(server, timeout, local);
  EXPECT_TRUE(spy.empty()) << "reported from within Start: " << server;
  EXPECT_TRUE(checker.Running());
  if (!spy.wait(20000)) return std::nullopt;
  EXPECT_FALSE(checker.Running());
  QCoreApplication::processEvents();  // anything late would show up as a second report
  EXPECT_EQ(spy.size(), 1) << server;
  return spy.at(0).at(0).toBool();
}

// One check is one query. Qt's HTTP layer sends a request again by itself, at most three more times, when
// the server closes the connection before Qt has read a status line from it (nothing or no HTTP came back,
// or a loopback server answered and closed before Qt had noted its own request as sent); those repeats are
// the same request on a new connection, never a loop. A repeat dropped with the finished check may leave a
// connection that carried nothing.
void ExpectOneQuery(std::vector<std::string> requests, const std::string& name) {
  std::erase(requests, std::string{});
  ASSERT_FALSE(requests.empty()) << name;
  EXPECT_LE(requests.size(), 4U) << name;
  for (const std::string& request : requests) EXPECT_EQ(request, requests.front()) << name;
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
      // The request is HTTP/1.1, so a chunked body is read whole.
      {"chunked", Reply("HTTP/1.1 200 OK", "a\r\nVER. 9.999\r\n0\r\n\r\n", "Transfer-Encoding: chunked\r\n"), "1.009",
       true},
      {"not HTTP", "VER. 9.999", "1.009", false},
      {"empty reply", "", "1.009", false},
      {"oversized body", Reply("HTTP/1.1 200 OK", "VER. 9.999" + std::string(70000, ' ')), "1.009", false},
      {"oversized length", Reply("HTTP/1.1 200 OK", "VER. 9.999", "Content-Length: 70000\r\n"), "1.009", false},
  };
  for (const auto& c : cases) {
    LocalHttpServer server(c.response);
    EXPECT_EQ(Check(server.Address(), 5s, c.local), c.newer) << c.name;
    ExpectOneQuery(server.Requests(), c.name);
  }
}

TEST(CheckVersion, SendsAGetForTheProductOnTheServer) {
  LocalHttpServer server(Reply("HTTP/1.1 200 OK", "VER. 0.000"));
  EXPECT_EQ(Check(server.Address(), 5s), false);
  const auto requests = server.Requests();
  ExpectOneQuery(requests, "server");
  ASSERT_FALSE(requests.empty());
  EXPECT_TRUE(requests[0].starts_with("GET /home/download/GetversionSW.asp?nomesw=KP40318 HTTP/1.1\r\n"))
      << requests[0];
  EXPECT_NE(requests[0].find("\r\nHost: " + server.Address().substr(7) + "\r\n"), std::string::npos) << requests[0];
  EXPECT_NE(requests[0].find("\r\nUser-Agent: KP40318/" + std::string(SoftwareVersion) + "\r\n"), std::string::npos)
      << requests[0];
  EXPECT_EQ(requests[0].find("Cookie"), std::string::npos);

  LocalHttpServer mirror(Reply("HTTP/1.1 200 OK", "VER. 0.000"));
  EXPECT_EQ(Check(mirror.Address() + "/mirror/", 5s), false);
  const auto mirrored = mirror.Requests();
  ExpectOneQuery(mirrored, "mirror");
  ASSERT_FALSE(mirrored.empty());
  EXPECT_TRUE(mirrored[0].starts_with("GET /mirror/home/download/GetversionSW.asp?nomesw=KP40318 HTTP/1.1\r\n"))
      << mirrored[0];
}

TEST(CheckVersion, AServerThatNeverAnswersEndsWithTheTimeOut) {
  LocalHttpServer server("HTTP/1.1 200 OK\r\n\r\nVER. 9.999", /*answer=*/false);
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(Check(server.Address(), 200ms), false);
  EXPECT_LT(clock.elapsed(), 3000);  // the time-out given, not the 5 s of the real check
  EXPECT_EQ(server.Requests().size(), 1U);
}

TEST(CheckVersion, NoServerOrAnUnusableAddressMeansNoNewerVersion) {
  EXPECT_EQ(Check("http://127.0.0.1:" + std::to_string(LocalHttpServer::UnusedPort()), 2s), false);
  EXPECT_EQ(Check("https://127.0.0.1", 2s), false);
  EXPECT_EQ(Check("", 2s), false);
}

TEST(CheckVersion, ACheckAbandonedByItsOwnerReportsNothing) {
  LocalHttpServer server("HTTP/1.1 200 OK\r\n\r\nVER. 9.999", /*answer=*/false);
  int reports = 0;
  {
    VersionChecker checker;
    QObject::connect(&checker, &VersionChecker::finished, [&reports] { ++reports; });
    checker.Start(server.Address(), 5s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.Requests().empty(); }, 20000));
  }  // the window that asked is closed while the server is silent
  QCoreApplication::processEvents();
  EXPECT_EQ(reports, 0);

  // A second check started before the first answered replaces it: one report, for the second.
  LocalHttpServer answering(Reply("HTTP/1.1 200 OK", "VER. 9.999"));
  VersionChecker again;
  QSignalSpy reported(&again, &VersionChecker::finished);
  again.Start(server.Address(), 5s);
  again.Start(answering.Address(), 5s);
  ASSERT_TRUE(reported.wait(20000));
  QCoreApplication::processEvents();
  ASSERT_EQ(reported.size(), 1);
  EXPECT_TRUE(reported.at(0).at(0).toBool());
}

}  // namespace
}  // namespace kp::test
