// The tests' HTTP server that the feed tests fetch from: replies by path,
// chosen status codes, the request log, stop and restart on the same port.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testsupport/LocalHttpServer.h"

namespace {

using pemb_test::LocalHttpServer;

// The whole reply to one GET, "" when the connection is refused.
std::string Get(int port, const std::string& path) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  std::string reply;
  // A refused connection, as when the server is stopped, skips the exchange and leaves the reply
  // empty; StopAndRestart relies on that empty string.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[4096];
    // Reads until recv returns 0 or fails. Every reply carries "Connection: close", so the
    // server's close is what ends the loop.
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
      reply.append(buffer, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  return reply;
}

TEST(LocalHttpServer, RepliesByPath) {
  LocalHttpServer server;
  server.serve("/feed.xml", "<rss/>", "application/rss+xml");
  server.serve("/broken", "oops", "text/plain", 500);
  server.serve("/gone", "missing", "text/plain", 404);
  struct Case {
    std::string path;
    std::string reply;
  };
  // Each expected reply is HTTP/1.0 with a Content-Length equal to the body's bytes. An unserved
  // path gets a 404 whose body "Not Found\n" is 10 bytes.
  const Case cases[] = {
      {"/feed.xml",
       "HTTP/1.0 200 OK\r\nContent-Type: application/rss+xml\r\nContent-Length: 6\r\n"
       "Connection: close\r\n\r\n<rss/>"},
      {"/broken",
       "HTTP/1.0 500 Internal Server Error\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n"
       "Connection: close\r\n\r\noops"},
      {"/gone",
       "HTTP/1.0 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 7\r\n"
       "Connection: close\r\n\r\nmissing"},
      {"/unknown?x=1",
       "HTTP/1.0 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 10\r\n"
       "Connection: close\r\n\r\nNot Found\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.reply, Get(server.port(), c.path)) << c.path;
  // The log holds each request target as sent, query string included, in arrival order.
  EXPECT_EQ((std::vector<std::string>{"/feed.xml", "/broken", "/gone", "/unknown?x=1"}),
            server.requests());
  EXPECT_EQ(1, server.hits("/feed.xml"));
  EXPECT_EQ("http://127.0.0.1:" + std::to_string(server.port()) + "/a", server.url("/a"));
}

TEST(LocalHttpServer, StopAndRestart) {
  LocalHttpServer server;
  server.serve("/a", "body");
  const int port = server.port();
  server.stop();
  EXPECT_EQ("", Get(port, "/a"));
  server.restart();
  EXPECT_EQ(port, server.port());
  const std::string reply = Get(port, "/a");
  // Only the last four bytes are compared, which is the body. The headers for this path's default
  // content type are not checked here.
  EXPECT_EQ("body", reply.substr(reply.size() - 4));
  // The GET refused while the server was stopped never reached it, so only the request after
  // restart counts.
  EXPECT_EQ(1, server.hits("/a"));
}

}  // namespace
