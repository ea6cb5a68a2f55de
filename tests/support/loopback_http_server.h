/*
 * Serves canned HTTP answers on a loopback port picked by the system. An accepting thread hands
 * each connection to a thread of its own, which reads one request head, records it, looks up the
 * answer by path, sends it and closes. Answers, recorded requests and connection threads are
 * shared under one mutex. The waiting loops poll with short timeouts so that they notice the stop
 * flag when the server is destroyed. A request gets whatever answer is set when it is looked up,
 * so tests set theirs before the client asks.
 */
#pragma once
// An HTTP/1.1 server on 127.0.0.1 for the download tests and benchmark:
// each path has its answer, which may claim a length it does not send or
// stop sending part-way; every request's path and User-Agent is kept.
// POSIX sockets, one thread per connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vestrant::testing {

struct HttpAnswer {
  int status = 200;
  // Copies of an answer share this immutable body, so each connection can take its own copy
  // without duplicating the bytes.
  std::shared_ptr<const std::string> body = std::make_shared<const std::string>();
  // The Content-Length sent; -1 for the body's own.
  long long claimed_length = -1;
  // Stop sending after this many body bytes and hold the connection open
  // (a server that stalls); -1 sends it all.
  long long stall_after = -1;
  std::string content_type = "application/json";
  std::string extra_headers;  // whole lines, each ending in "\r\n"
};

inline HttpAnswer Answer(std::string body, int status = 200) {
  HttpAnswer a;
  a.status = status;
  a.body = std::make_shared<const std::string>(std::move(body));
  return a;
}

struct SeenRequest {
  std::string path;
  std::string user_agent;
};

class LoopbackHttpServer {
 public:
  LoopbackHttpServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address leaves the port at 0, which makes bind choose a free one; getsockname
    // reads it back below.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0) {
      throw std::runtime_error("cannot listen on loopback");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, because the thread uses the listening socket at once.
    acceptor_ = std::thread([this] { Accept(); });
  }
  // The acceptor is joined first, so no connection can be added after the list is taken. The
  // threads are joined outside the lock because Serve needs the same mutex to finish.
  ~LoopbackHttpServer() {
    stop_ = true;
    acceptor_.join();
    std::vector<std::thread> threads;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      threads.swap(connections_);
    }
    for (std::thread& t : threads) t.join();
    ::close(fd_);
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  void Set(const std::string& path, HttpAnswer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[path] = std::move(answer);
  }
  // The answer to every path not Set (by default a 404).
  void SetDefault(HttpAnswer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    default_ = std::move(answer);
  }
  int Port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::vector<SeenRequest> Seen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }
  // Connections whose answer has stalled and are still held open.
  int Stalled() const { return stalled_.load(); }

 private:
  void Accept() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The 20 ms timeout brings the loop back to check the stop flag even when nobody connects.
      if (::poll(&p, 1, 20) <= 0) continue;
      int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      connections_.emplace_back([this, client] { Serve(client); });
    }
  }

  // Finds a header whatever its case in the request; `name` must be given in lower case. The
  // leading line break keeps "user-agent" from matching inside "x-user-agent". The 3 added to the
  // name's length skips "\r\n" and ":". A header that is absent gives an empty string.
  static std::string HeaderValue(const std::string& head, const std::string& name) {
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::size_t at = lower.find("\r\n" + name + ":");
    if (at == std::string::npos) return {};
    std::size_t begin = at + name.size() + 3;
    while (begin < head.size() && head[begin] == ' ') ++begin;
    return head.substr(begin, head.find("\r\n", begin) - begin);
  }

  // True only when every byte went out; a failed send or a stop gives false. A size of 0 succeeds
  // at once.
  bool SendAll(int client, const char* data, std::size_t size) {
    std::size_t sent = 0;
    while (sent < size && !stop_) {
      pollfd p{client, POLLOUT, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      // A client that has hung up must yield an error here; without MSG_NOSIGNAL it would raise
      // SIGPIPE and could end the test process.
      ssize_t n = ::send(client, data + sent, std::min<std::size_t>(size - sent, 1 << 20), MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return sent == size;
  }

  void Serve(int client) {
    std::string request;
    char buf[2048];
    // A head may arrive in several pieces, so it is gathered until the blank line that ends it. A
    // request cut off early is still recorded and answered, with an empty path if its first line
    // lacks two blanks.
    while (request.find("\r\n\r\n") == std::string::npos && !stop_) {
      pollfd c{client, POLLIN, 0};
      if (::poll(&c, 1, 50) <= 0) continue;
      ssize_t n = ::recv(client, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, static_cast<std::size_t>(n));
    }
    const std::size_t sp1 = request.find(' ');
    const std::size_t sp2 = request.find(' ', sp1 + 1);
    const std::string path =
        sp1 == std::string::npos || sp2 == std::string::npos ? std::string() : request.substr(sp1 + 1, sp2 - sp1 - 1);
    HttpAnswer answer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      seen_.push_back({path, HeaderValue(request, "user-agent")});
      auto it = answers_.find(path);
      // Copied under the lock, so a later Set cannot change an answer already being sent.
      answer = it != answers_.end() ? it->second : default_;
    }
    const std::string& body = *answer.body;
    // With a 10-byte body and a claimed length of 100, the header says 100, 10 bytes follow and
    // the connection closes early.
    const long long length = answer.claimed_length >= 0 ? answer.claimed_length : static_cast<long long>(body.size());
    const std::string head =
        "HTTP/1.1 " + std::to_string(answer.status) + " X\r\nContent-Type: " + answer.content_type +
        "\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n" + answer.extra_headers + "\r\n";
    std::size_t to_send = body.size();
    // A value beyond the body's size sends the whole body and still stalls; 0 stalls straight
    // after the headers.
    if (answer.stall_after >= 0) to_send = std::min<std::size_t>(to_send, static_cast<std::size_t>(answer.stall_after));
    if (SendAll(client, head.data(), head.size()) && SendAll(client, body.data(), to_send) && answer.stall_after >= 0) {
      // Silent until the client gives up or the server goes.
      ++stalled_;
      // Bytes the client still sends are read and dropped; a recv of 0 or less means it has closed
      // or failed.
      while (!stop_) {
        pollfd c{client, POLLIN, 0};
        if (::poll(&c, 1, 20) > 0 && ::recv(client, buf, sizeof buf, 0) <= 0) break;
      }
      --stalled_;
    }
    ::shutdown(client, SHUT_WR);
    ::close(client);
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> stalled_{0};
  mutable std::mutex mutex_;
  std::map<std::string, HttpAnswer> answers_;
  HttpAnswer default_ = Answer("{\"error\":\"not found\"}", 404);
  std::vector<SeenRequest> seen_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace vestrant::testing
