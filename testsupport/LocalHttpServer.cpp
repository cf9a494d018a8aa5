#include "testsupport/LocalHttpServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace pemb_test {

namespace {

// An unlisted code gets the generic reason "Status", but the status line still carries its number.
const char* StatusText(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// Waits up to 20 ms for `fd` to become readable; true when it is.
bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  // The 20 ms timeout brings each loop back to check `stop_` at least that often, which bounds how
  // long stop() waits in join.
  return ::poll(&p, 1, 20) > 0;
}

void SendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of SIGPIPE. Partial sends
    // resume at `sent`, and any other error or a zero return drops the rest.
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

}  // namespace

// Port 0 lets the kernel choose a free port, which listenOn reads back with getsockname into
// `port_`.
LocalHttpServer::LocalHttpServer() { listenOn(0); }

LocalHttpServer::~LocalHttpServer() { stop(); }

void LocalHttpServer::listenOn(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    ADD_FAILURE() << "socket: " << errno;
    return;
  }
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 16) != 0) {
    ADD_FAILURE() << "bind/listen on 127.0.0.1:" << port << ": " << errno;
    ::close(fd);
    return;
  }
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  fd_ = fd;
  stop_ = false;
  thread_ = std::thread([this, fd] { serveLoop(fd); });
}

void LocalHttpServer::stop() {
  // This returns at once when no thread runs (never started, a failed listenOn, or already
  // stopped), which makes repeated calls harmless.
  if (!thread_.joinable()) return;
  stop_ = true;
  thread_.join();
  ::close(fd_);
  fd_ = -1;
}

void LocalHttpServer::restart() {
  stop();
  listenOn(port_);
}

void LocalHttpServer::serve(const std::string& path, const std::string& body,
                            const std::string& contentType, int status,
                            const std::string& contentEncoding) {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_[path] = Reply{status, contentType, body, contentEncoding};
}

void LocalHttpServer::setSilent(bool silent) { silent_ = silent; }

std::string LocalHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LocalHttpServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

int LocalHttpServer::hits(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  int count = 0;
  for (const std::string& p : log_) count += p == path ? 1 : 0;
  return count;
}

void LocalHttpServer::serveLoop(int listenFd) {
  while (!stop_) {
    if (!Readable(listenFd)) continue;
    const int client = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // Clients are handled in turn, so a silent reply holds later connections in the listen backlog
    // until that client leaves.
    handle(client);
    ::close(client);
  }
}

void LocalHttpServer::handle(int client) {
  std::string request;
  // Reading stops at the blank line ending the head, at 64 KiB, on peer close or on stop; a
  // request body is not read.
  while (!stop_ && request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    if (!Readable(client)) continue;
    char buffer[4096];
    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    request.append(buffer, static_cast<size_t>(n));
  }
  // "GET /path HTTP/1.1": the target lies between the first two spaces.
  const size_t first = request.find(' ');
  // For "GET /feed.xml?x=1 HTTP/1.1" the spaces sit at 3 and 17, giving the path "/feed.xml?x=1".
  // Without a second space the request is neither logged nor answered.
  const size_t second = first == std::string::npos ? first : request.find(' ', first + 1);
  if (second == std::string::npos) return;
  const std::string path = request.substr(first + 1, second - first - 1);
  Reply reply{404, "text/plain", "Not Found\n", ""};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The path is logged before the silent check, so silent and 404 requests show up in requests()
    // and hits().
    log_.push_back(path);
    const auto found = replies_.find(path);
    if (found != replies_.end()) reply = found->second;
  }
  if (silent_) {
    while (!stop_) {
      if (!Readable(client)) continue;
      char buffer[512];
      if (::recv(client, buffer, sizeof buffer, 0) <= 0) return;  // client hung up
    }
    return;
  }
  // Content-Length counts the body bytes as stored, which is the compressed size when an encoding
  // is given.
  SendAll(client,
          "HTTP/1.0 " + std::to_string(reply.status) + " " + StatusText(reply.status) +
              "\r\nContent-Type: " + reply.contentType +
              (reply.contentEncoding.empty() ? std::string()
                                             : "\r\nContent-Encoding: " + reply.contentEncoding) +
              "\r\nContent-Length: " + std::to_string(reply.body.size()) +
              "\r\nConnection: close\r\n\r\n" + reply.body);
}

}  // namespace pemb_test
