#pragma once
// The settings store: "vestrant.cfg" (INI) and "VestrantRun.txt" (the custom
// launch line) in the run directory. Every read and write goes to the file.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini_file.h"
#include "platform/run_dir.h"

namespace vestrant {

namespace cfg {
inline constexpr std::string_view kFile = "vestrant.cfg";
inline constexpr std::string_view kCustomArgsFile = "VestrantRun.txt";

inline constexpr std::string_view kMain = "Vestrant";
inline constexpr std::string_view kJava = "java";
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kXmx1 = "xmx1";
inline constexpr std::string_view kXmx2 = "xmx2";
inline constexpr std::string_view kAutoStart = "St";
inline constexpr std::string_view kCrashRestart = "Res";
inline constexpr std::string_view kPlayerList = "PlayerList";
// How many automatic launches within ten minutes before they pause ("0": no limit).
inline constexpr std::string_view kLaunchLimit = "ResLimit";
// The server console's output and input encodings: "auto" (the default),
// "UTF-8" or "ANSI" (the system code page).
inline constexpr std::string_view kOutEncoding = "OutEncoding";
inline constexpr std::string_view kInEncoding = "InEncoding";
inline constexpr std::string_view kEncodingAuto = "auto";
inline constexpr std::string_view kEncodingUtf8 = "UTF-8";
inline constexpr std::string_view kEncodingAnsi = "ANSI";
// "T" once the user chose the Java path on the settings page: the start-up
// keeps it while the file exists instead of the runtime it detects.
inline constexpr std::string_view kJavaPinned = "JavaPinned";
// The Java path the server jar "LastJavaJar" was last started with: a jar
// that does not say which Java it needs keeps that one.
inline constexpr std::string_view kLastJava = "LastJava";
inline constexpr std::string_view kLastJavaJar = "LastJavaJar";
// Minutes without an answer to the status query or the console queries
// before a running server counts as hung ("0": never).
inline constexpr std::string_view kHangMinutes = "HangMinutes";
// A compressed log is shown up to this many decoded MB.
inline constexpr std::string_view kLogGzipLimit = "LogGzipLimitMB";
// The console keeps this many of its newest lines.
inline constexpr std::string_view kConsoleLines = "ConsoleLines";

inline constexpr std::string_view kMemory = "VestrantNei";
inline constexpr std::string_view kAlarmOn = "Nei";
inline constexpr std::string_view kAlarmThreshold = "NeiInt";
inline constexpr std::string_view kAlarmAction = "X";

inline constexpr std::string_view kOn = "T";
inline constexpr std::string_view kOff = "F";
inline constexpr std::string_view kPlayerListShown = "Y";
// The memory alarm's action: restart the server, or stop it.
inline constexpr std::string_view kAlarmRestarts = "ResServer";
inline constexpr std::string_view kAlarmStops = "NORes";

// The network tools: the page that reports the public IP address (none built
// in) and the host the monitor page pings.
inline constexpr std::string_view kTools = "VestrantTools";
inline constexpr std::string_view kIpPage = "IpPage";
inline constexpr std::string_view kPingHost = "PingHost";

// The feedback mail's account; its password never goes into the file.
inline constexpr std::string_view kMail = "VestrantMail";
// The mail's encryption: "auto" (implicit TLS on port 465, STARTTLS on any
// other), "SSL" (implicit TLS on any port) or "STARTTLS" (required).
inline constexpr std::string_view kMailTlsAuto = "auto";
inline constexpr std::string_view kMailTlsImplicit = "SSL";
inline constexpr std::string_view kMailTlsStartTls = "STARTTLS";
}  // namespace cfg

// One setting of the file: where it is, and what it reads as while the file
// lacks it.
struct SettingKey {
  std::string_view section;
  std::string_view key;
  std::string_view fallback;
  // The field of the launch group ("开服设置") that holds it, which
  // "初始化" puts back to its default; empty for every other setting, kept.
  std::string_view launch_field = {};
  IniFile::Entry With(std::string_view value) const { return {section, key, value}; }
};

// Every setting of the main file with its default, once: the store, the
// pages, the window description and the start-up read them here.
namespace setting {
inline constexpr SettingKey kJava{cfg::kMain, cfg::kJava, "", "java路径"};
inline constexpr SettingKey kName{cfg::kMain, cfg::kName, "", "服务端文件名"};
inline constexpr SettingKey kMaxMemory{cfg::kMain, cfg::kXmx1, "1024", "最大内存"};  // MB
inline constexpr SettingKey kMinMemory{cfg::kMain, cfg::kXmx2, "512", "最小内存"};   // MB
inline constexpr SettingKey kAutoStart{cfg::kMain, cfg::kAutoStart, cfg::kOff, "开启自启"};
inline constexpr SettingKey kCrashRestart{cfg::kMain, cfg::kCrashRestart, cfg::kOff};
inline constexpr SettingKey kPlayerList{cfg::kMain, cfg::kPlayerList, cfg::kPlayerListShown};
inline constexpr SettingKey kLaunchLimit{cfg::kMain, cfg::kLaunchLimit, ""};
inline constexpr SettingKey kOutEncoding{cfg::kMain, cfg::kOutEncoding, cfg::kEncodingAuto, "控制台输出编码"};
inline constexpr SettingKey kInEncoding{cfg::kMain, cfg::kInEncoding, cfg::kEncodingAuto, "指令输入编码"};
// Goes with the java path it pins.
inline constexpr SettingKey kJavaPinned{cfg::kMain, cfg::kJavaPinned, cfg::kOff, "java路径"};
inline constexpr SettingKey kLastJava{cfg::kMain, cfg::kLastJava, ""};
inline constexpr SettingKey kLastJavaJar{cfg::kMain, cfg::kLastJavaJar, ""};
inline constexpr SettingKey kHangMinutes{cfg::kMain, cfg::kHangMinutes, "3"};
inline constexpr SettingKey kLogGzipLimit{cfg::kMain, cfg::kLogGzipLimit, "1024"};
inline constexpr SettingKey kConsoleLines{cfg::kMain, cfg::kConsoleLines, "5000"};
inline constexpr SettingKey kAlarmOn{cfg::kMemory, cfg::kAlarmOn, cfg::kOff};
inline constexpr SettingKey kAlarmThreshold{cfg::kMemory, cfg::kAlarmThreshold, "100"};  // MB free
inline constexpr SettingKey kAlarmAction{cfg::kMemory, cfg::kAlarmAction, cfg::kAlarmRestarts};
inline constexpr SettingKey kIpPage{cfg::kTools, cfg::kIpPage, ""};
inline constexpr SettingKey kPingHost{cfg::kTools, cfg::kPingHost, "www.baidu.com"};
inline constexpr SettingKey kMailHost{cfg::kMail, "Host", ""};
inline constexpr SettingKey kMailPort{cfg::kMail, "Port", ""};  // empty: 25
inline constexpr SettingKey kMailAccount{cfg::kMail, "Account", ""};
inline constexpr SettingKey kMailSender{cfg::kMail, "Sender", ""};  // empty: the account
inline constexpr SettingKey kMailRecipient{cfg::kMail, "Recipient", ""};
inline constexpr SettingKey kMailPasswordFile{cfg::kMail, "PasswordFile", ""};
inline constexpr SettingKey kMailAllowPlainLogin{cfg::kMail, "AllowPlainLogin", cfg::kOff};
inline constexpr SettingKey kMailEncryption{cfg::kMail, "Encryption", cfg::kMailTlsAuto};
// The whole table, for what goes over every setting (the reset).
inline constexpr const SettingKey* kAll[] = {
    &kJava,           &kName,           &kMaxMemory,   &kMinMemory,     &kAutoStart,        &kCrashRestart,
    &kPlayerList,     &kLaunchLimit,    &kOutEncoding, &kInEncoding,    &kJavaPinned,       &kHangMinutes,
    &kAlarmOn,        &kAlarmThreshold, &kAlarmAction, &kIpPage,        &kPingHost,         &kMailHost,
    &kMailPort,       &kMailAccount,    &kMailSender,  &kMailRecipient, &kMailPasswordFile, &kMailAllowPlainLogin,
    &kMailEncryption, &kLastJava,       &kLastJavaJar, &kLogGzipLimit,  &kConsoleLines};
}  // namespace setting

// The fields "初始化" resets, each once, in the table's order.
std::vector<std::string_view> LaunchFieldsReset();

// The items of the feedback page's encryption box, in order: 自动, SSL/TLS,
// STARTTLS. A value the box does not know is 自动.
inline constexpr std::string_view kMailTlsChoices[] = {cfg::kMailTlsAuto, cfg::kMailTlsImplicit, cfg::kMailTlsStartTls};
int MailTlsChoiceIndex(std::string_view value);
std::string_view MailTlsChoiceValue(int index);

// The items of the encoding boxes of the settings page, in order: 自动,
// UTF-8, 系统默认 (the system code page); index and setting value both ways.
// A value the box does not know is 自动, as the console takes it.
inline constexpr std::string_view kEncodingChoices[] = {cfg::kEncodingAuto, cfg::kEncodingUtf8, cfg::kEncodingAnsi};
int EncodingChoiceIndex(std::string_view value);
std::string_view EncodingChoiceValue(int index);

// A flag counts as on only when it is exactly the "on" text.
inline bool FlagIsOn(std::string_view value, std::string_view on = cfg::kOn) { return value == on; }

// The guard settings as the settings page shows them: core state the
// watchdogs and the launch read, changed by the page's events and the start-up.
struct GuardState {
  bool crash_restart = false;                                                    // "重启机制" checked
  bool memory_alarm = false;                                                     // "内存警报" checked
  std::string alarm_threshold = std::string(setting::kAlarmThreshold.fallback);  // "警报抵制内存"
  bool alarm_restarts = true;  // "内存警报组合K": 重启服务器 (else 关闭服务器)
};

struct LaunchConfig {
  std::string java;
  std::string name;
  std::string xmx1 = std::string(setting::kMaxMemory.fallback);  // maximum heap, MB
  std::string xmx2 = std::string(setting::kMinMemory.fallback);  // initial heap, MB
};

class Settings {
 public:
  explicit Settings(const RunDir& run_dir);

  std::string ReadSetting(std::string_view section, std::string_view key, std::string_view def = {}) const;
  // False when the value cannot be stored (a line break, a NUL) or the file
  // cannot be written; the file is then unchanged.
  bool WriteSetting(std::string_view section, std::string_view key, std::string_view value) const;
  // A setting of the table; its default while the file lacks it.
  std::string Read(const SettingKey& s) const { return ReadSetting(s.section, s.key, s.fallback); }
  // Or `otherwise` (a placeholder to show) while the file lacks it.
  std::string Read(const SettingKey& s, std::string_view otherwise) const {
    return ReadSetting(s.section, s.key, otherwise);
  }
  bool Write(const SettingKey& s, std::string_view value) const { return WriteSetting(s.section, s.key, value); }
  // All of them in one write of the file, or none (IniFile::WriteAll).
  bool WriteSettings(const std::vector<IniFile::Entry>& entries) const;
  bool FileExists() const;
  const std::string& FilePath() const { return ini_.Path(); }

  // The in-memory launch record; refreshed by LoadLaunchConfig.
  LaunchConfig& Launch() { return launch_; }
  const LaunchConfig& Launch() const { return launch_; }
  GuardState& Guard() { return guard_; }
  const GuardState& Guard() const { return guard_; }
  void LoadLaunchConfig();

  // The whole custom-argument file; empty when it is missing.
  std::string ReadCustomArgs() const;
  bool WriteCustomArgs(std::string_view text) const;
  const std::string& CustomArgsPath() const { return custom_args_path_; }

  // The settings reset of the system-settings page: the settings of the
  // launch group (SettingKey::launch_field) taken out of the file, every
  // other key kept, and the launch record back to its defaults. False when
  // the file could not be changed; the launch record then stays as it is.
  bool ResetSettings();
  // The reset of the custom-argument page: the file deleted. False when it
  // is still there.
  bool ResetCustomArgs() const;

 private:
  IniFile ini_;
  std::string custom_args_path_;
  LaunchConfig launch_;
  GuardState guard_;
};

}  // namespace vestrant
