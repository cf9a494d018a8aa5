// A small HTTP/1.0 server on 127.0.0.1 for tests that fetch over a real
// socket (the crawler's wget, the feed reader).
//
// Input: the test registers replies by request path ("/feed.xml", with the
// query if the client sends one); any other path gets 404 "text/plain". Each
// connection carries one request and is closed after the reply
// ("Connection: close", "Content-Length" set). A silent server accepts and
// reads but never answers until it is stopped or the client hangs up, for
// timeout tests.
//
// Ownership: the object owns its listening socket and one serving thread;
// the destructor stops and joins it. stop() closes the socket (connections
// are then refused) and restart() listens again on the same port.
//
// Thread-safety: serve(), setSilent(), requests() and hits() may be called
// while a client is being served (a mutex guards the table and the log);
// stop() and restart() belong to the test's thread.
//
// Errors: a socket call that fails during set-up fails the current test
// (gtest ADD_FAILURE); serving errors drop that connection only.
#ifndef PEMB_TESTSUPPORT_LOCALHTTPSERVER_H_
#define PEMB_TESTSUPPORT_LOCALHTTPSERVER_H_

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pemb_test {

class LocalHttpServer {
 public:
  // Starts listening on an ephemeral port of 127.0.0.1.
  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // Answer `path` with `status` (200, 404, 500, ...), the content type and
  // the body, sent as it is under the content encoding when one is given
  // ("gzip": the body is already compressed); replaces an earlier reply for
  // the same path.
  void serve(const std::string& path, const std::string& body,
             const std::string& contentType = "text/html", int status = 200,
             const std::string& contentEncoding = "");
  // On: read each request and never answer (until stop or hang-up).
  void setSilent(bool silent);

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" + path.
  std::string url(const std::string& path) const;

  // The request paths received so far, in order (also those answered 404
  // and those of a silent server).
  std::vector<std::string> requests() const;
  // How many requests named `path`.
  int hits(const std::string& path) const;

  // Stop listening: later connections are refused. Idempotent.
  void stop();
  // Listen again on the same port (after stop()).
  void restart();

 private:
  struct Reply {
    int status;
    std::string contentType;
    std::string body;
    std::string contentEncoding;
  };
  void listenOn(int port);
  void serveLoop(int listenFd);
  void handle(int client);

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> silent_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  std::vector<std::string> log_;
};

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_LOCALHTTPSERVER_H_
