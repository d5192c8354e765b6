#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kp::test {

// A tiny HTTP server on 127.0.0.1 (an ephemeral port) running on its own thread for the life of the object.
// Each connection's request is read up to its blank line; then the server either sends `response` verbatim
// and closes the connection, or (when `answer` is false) keeps the connection open and never answers.
class LocalHttpServer {
 public:
  explicit LocalHttpServer(std::string response, bool answer = true);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // "http://127.0.0.1:<port>"
  std::string Address() const;
  // The requests received so far, in order.
  std::vector<std::string> Requests() const;

  // A port on 127.0.0.1 on which nothing listens (bound once, then released).
  static int UnusedPort();

 private:
  void Run();
  void Serve(int client);

  std::string response_;
  bool answer_;
  int listen_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::vector<int> silent_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace kp::test
