#pragma once
// The test mail server (smtp_sink.py under the system's Python with
// aiosmtpd) on 127.0.0.1, stopped with the object.
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/child_process.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace vestrant::testing {

class SmtpSink {
 public:
  // `options`: extra arguments of the script ("--reject a@b", "--auth l:p",
  // "--starttls").
  explicit SmtpSink(const std::string& options = "") {
    const std::string line =
        "/usr/bin/python3 \"" VESTRANT_SOURCE_DIR "/tests/extras/smtp_sink.py\" \"" + dir_.Path() + "\" " + options;
    child_ = platform::ChildProcess::Start(line, dir_.Path(), 0);
    if (!child_) throw std::runtime_error("cannot start the mail sink");
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      if (!child_->WaitReadable(200)) continue;
      std::string part = child_->Read(4096);
      if (part.empty()) break;
      output += part;
      std::size_t at = output.find("PORT ");
      std::size_t end = at == std::string::npos ? at : output.find('\n', at);
      if (end != std::string::npos) {
        port_ = std::stoi(output.substr(at + 5, end - at - 5));
        return;
      }
    }
    child_->Terminate();
    throw std::runtime_error("the mail sink did not start: " + output);
  }
  ~SmtpSink() {
    if (child_) child_->Terminate();
  }
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  int Port() const { return port_; }
  // A file of the n-th accepted mail ("body.bin", "subject", ...); empty while it is not there.
  std::string MailFile(int n, const std::string& name) const {
    std::string bytes;
    platform::ReadWholeFile(dir_.File("mail-" + std::to_string(n) + "/" + name), bytes);
    return bytes;
  }
  bool HasMail(int n) const { return platform::IsDirectory(dir_.File("mail-" + std::to_string(n))); }
  // Waits for a mail that should have arrived by now.
  bool WaitForMail(int n) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!HasMail(n) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return HasMail(n);
  }
  // The STARTTLS and AUTH commands the server received, one a line.
  std::string Commands() const {
    std::string text;
    platform::ReadWholeFile(dir_.File("commands"), text);
    return text;
  }
  // The certificate a "--starttls" server shows.
  std::string CertFile() const { return dir_.File("cert.pem"); }
  int Connections() const {
    std::string text;
    platform::ReadWholeFile(dir_.File("connections"), text);
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
  }

 private:
  TempDir dir_;
  std::unique_ptr<platform::ChildProcess> child_;
  int port_ = 0;
};

}  // namespace vestrant::testing
