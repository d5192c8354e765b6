/*
 * Implements the loopback test server. The constructor binds an ephemeral port and starts Run on
 * its own thread, and Run accepts connections one at a time and hands each to Serve. The
 * destructor wakes the thread through a pipe, joins it and only then closes the descriptors. The
 * pipe's read end is polled beside every blocking wait, so one write ends both accepting and a
 * request read in progress.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace kp::test {
namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Binding to port 0 lets the system pick a free port, which getsockname reads back into port.
int BoundSocket(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket");
  sockaddr_in address = Loopback(0);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    throw std::runtime_error("bind");
  }
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

LocalHttpServer::LocalHttpServer(std::string response, bool answer) : response_(std::move(response)), answer_(answer) {
  listen_ = BoundSocket(port_);
  // The wake pipe must exist before the thread starts, since Run polls its read end.
  if (listen(listen_, 8) != 0 || pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("listen");
  thread_ = std::thread([this] { Run(); });
}

LocalHttpServer::~LocalHttpServer() {
  // Any byte will do, because Run only checks that the read end became readable.
  const char stop = 'x';
  (void)!write(wake_[1], &stop, 1);
  thread_.join();
  // Silent connections are closed only after the join, so Serve can no longer add to silent_.
  for (const int fd : silent_) close(fd);
  close(listen_);
  close(wake_[0]);
  close(wake_[1]);
}

std::string LocalHttpServer::Address() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> LocalHttpServer::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

int LocalHttpServer::UnusedPort() {
  int port = 0;
  close(BoundSocket(port));
  return port;
}

void LocalHttpServer::Run() {
  for (;;) {
    pollfd entries[2] = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (poll(entries, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (entries[1].revents != 0) return;
    const int client = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client >= 0) Serve(client);
  }
}

void LocalHttpServer::Serve(int client) {
  std::string request;
  char buffer[1024];
  while (request.find("\r\n\r\n") == std::string::npos) {
    pollfd entries[2] = {{client, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // A wake-up or a poll error stops the reading, and the partial request is still recorded.
    if (poll(entries, 2, -1) <= 0 || entries[1].revents != 0) break;
    const ssize_t received = recv(client, buffer, sizeof buffer, 0);
    if (received <= 0) break;
    request.append(buffer, static_cast<std::size_t>(received));
  }
  {
    const std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  if (!answer_) {
    silent_.push_back(client);  // held open without a word until the server ends
    return;
  }
  std::string_view rest = response_;
  while (!rest.empty()) {
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE in the test process. Because send may
    // write only part of the data, the loop continues from where it stopped.
    const ssize_t sent = send(client, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (sent <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(sent));
  }
  shutdown(client, SHUT_WR);
  close(client);
}

}  // namespace kp::test
