#pragma once
// The server's own log lines, told from what its players can make it print.
// Every message the manager reacts to ("Done (…)!", the port in use, the
// EULA, save confirmations, the stop) is one the server logs itself, so it
// is read only after a log prefix, and never from a chat line: a player's
// "<name> …" or an announcement "[Server] …" is logged behind the same
// prefix, with whatever text its sender chose.
#include <optional>
#include <string_view>

namespace vestrant {

// The message after the log prefix of a line, without the line end and any
// prompts (">") before the prefix; none when the line has no log prefix.
// The prefixes: "[12:34:56] [Server thread/INFO]: " (also with a logger,
// "[12:34:56] [Server thread/INFO] [minecraft/DedicatedServer]: "),
// "[12:34:56 INFO]: ", "2026-12-31 12:34:56 [INFO] " and
// "December 31st 2026, 16:25:16 [INFO]: ".
std::optional<std::string_view> LogMessage(std::string_view line);

// Whether a logged message is chat: "<name> …" (also "[Not Secure] <name> …"),
// what `say` prints ("[Server] …", "[Rcon] …", "[name] …"), what `me`
// prints ("* name …"), an operator's command told to the others
// ("[Steve: Saved the game]").
bool IsChatMessage(std::string_view message);

// The message of a line the server logged itself: none for a line without
// a log prefix and for chat.
std::optional<std::string_view> ServerMessage(std::string_view line);

}  // namespace vestrant
