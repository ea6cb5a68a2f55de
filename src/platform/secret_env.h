#pragma once
// Secrets the user hands the manager through its environment (the mail
// account's password). They are taken out of the process environment before
// main runs, and again whenever one shows up there later, and are held in
// this process's memory only: no program the manager starts (the server, an
// editor, the browser) inherits them, whichever way it is started.
#include <string>
#include <string_view>
#include <vector>

namespace vestrant::platform {

inline constexpr std::string_view kSmtpPasswordVariable = "VESTRANT_SMTP_PASSWORD";

// Whether a variable of that name is one of the secrets (compared as the
// system compares variable names: without case on Windows).
bool IsSecretVariable(std::string_view name);

// Moves every secret variable still in the environment into memory.
void SealSecretVariables();

// The value given for a secret variable, from memory; empty when none was.
std::string SecretVariable(std::string_view name);

// Drops what is held for a secret variable.
void ForgetSecretVariable(std::string_view name);

// The environment a child gets: this process's own as "NAME=value" entries,
// without the secret variables (they are sealed first).
std::vector<std::string> ChildEnvironment();

}  // namespace vestrant::platform
