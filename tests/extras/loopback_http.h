#pragma once
// A server on 127.0.0.1 for the lookup tests that gives every request the
// same answer: the loopback server with one answer for every path.
#include <string>
#include <utility>

#include "support/loopback_http_server.h"

namespace vestrant::testing {

class LoopbackHttp {
 public:
  // `status_line` as "200 OK"; its number is sent.
  LoopbackHttp(const std::string& status_line, std::string body,
               std::string content_type = "text/html; charset=utf-8") {
    HttpAnswer answer = Answer(std::move(body), std::stoi(status_line));
    answer.content_type = std::move(content_type);
    server_.SetDefault(std::move(answer));
  }

  int Port() const { return server_.Port(); }
  std::string Url(const std::string& path = "/") const { return server_.Url(path); }
  int Requests() const { return static_cast<int>(server_.Seen().size()); }

 private:
  LoopbackHttpServer server_;
};

}  // namespace vestrant::testing
