#pragma once
// The connection window ("连接信息" on the monitor page) and the page's own
// public-IP button: what ConnectionInfo finds, shown with copy buttons.
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "base/ui.h"
#include "tools/connection_info.h"

namespace vestrant {

namespace connection {
inline constexpr ControlId kWindow{"连接信息窗口"};
inline constexpr ControlId kLanList{"局域网地址列表"};
inline constexpr ControlId kCopyLan{"复制局域网地址"};
inline constexpr ControlId kPublicBox{"公网地址"};
inline constexpr ControlId kCopyPublic{"复制公网地址"};
inline constexpr ControlId kRefreshButton{"刷新连接信息"};
inline constexpr ControlId kCloseButton{"关闭连接信息"};

// On the monitor page.
inline constexpr ControlId kOpenButton{"连接信息"};
inline constexpr ControlId kPublicIpButton{"公网IP"};
inline constexpr ControlId kPublicIpLabel{"公网IP结果"};
inline constexpr std::string_view kPublicIpHint = "点击“公网IP”查询本机的公网地址";

inline constexpr std::string_view kCopied = "已复制：";
}  // namespace connection

class ConnectionWindow {
 public:
  ConnectionWindow(ConnectionInfo& info, Ui& ui);
  ConnectionWindow(const ConnectionWindow&) = delete;
  ConnectionWindow& operator=(const ConnectionWindow&) = delete;

  // "连接信息": shows the window modally; returns once it is closed.
  void Open();
  // The window's controls exist: gathers the texts.
  void OnShown();
  void Refresh();
  // The selected LAN entry (the first when none is), and the public address.
  void CopyLan();
  void CopyPublic();
  void Close();

  // "公网IP" on the monitor page: the lookup on a worker, its answer in the label.
  void LookUpPublicAddress();
  // Runs each time the window has opened.
  void OnOpened(std::function<void()> fn) { on_opened_ = std::move(fn); }

  // What the window shows now.
  const ConnectionTexts& Texts() const { return texts_; }

 private:
  void Show(const ConnectionTexts& texts);
  void Copy(const std::string& text);

  ConnectionInfo& info_;
  Ui& ui_;
  bool open_ = false;
  ConnectionTexts texts_;
  std::function<void()> on_opened_;
};

}  // namespace vestrant
