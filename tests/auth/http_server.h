#pragma once
// A small HTTP/1.1 server on 127.0.0.1 and a free port, for tests: each connection gets one
// request and one scripted reply, on a thread of its own.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "src/auth/form.h"

namespace tt::auth::testing {

struct Request {
  std::string method;
  std::string target;
  std::string path;
  std::string query;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  // The body (POST) or the query (GET) as form pairs.
  FormPairs form() const;
  // The last value of `name` in form(), or "" when absent.
  std::string field(const std::string& name) const;
};

struct Reply {
  Reply(int status = 200, std::string body = "", std::string content_type = "application/json",
        std::vector<std::string> headers = {})
      : status(status), body(std::move(body)), content_type(std::move(content_type)),
        headers(std::move(headers)) {}

  int status;
  std::string body;
  std::string content_type;
  std::vector<std::string> headers;  // extra "Name: value" lines
};

class HttpServer {
 public:
  using Handler = std::function<Reply(const Request&)>;

  explicit HttpServer(Handler handler);
  ~HttpServer();

  std::string origin() const;  // "http://127.0.0.1:" + port
  std::vector<Request> requests() const;
  std::vector<Request> requests_to(const std::string& path) const;

 private:
  void accept_loop();
  void serve(int fd);

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

// A gate a handler can wait at until the test opens it.
class Gate {
 public:
  void open();
  void wait();
  // Blocks until someone waits at the gate.
  void await_arrival();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  bool arrived_ = false;
};

// A stand-in for the user's browser: follows a URL and its redirects to the end.
struct BrowserVisit {
  long status = 0;
  std::string body;
  std::string error;
};
BrowserVisit browse(const std::string& url);

}  // namespace tt::auth::testing
