/*
 * Gets the computer's name, and judges from a file's access list whether accounts beyond its
 * owner, the system and the administrators can reach its contents. CheckSecretFile starts from the
 * private state and lets the first allowing entry for another account overturn it.
 */
#include <windows.h>
#include <aclapi.h>

#include <vector>

#include "platform/local_system.h"

namespace vestrant::platform {

namespace {
// Trustees that may read any file anyway: the file's owner, the system
// account and the administrators.
bool IsTrusted(PSID sid, PSID owner) {
  // The owner may be null, and EqualSid needs two valid SIDs.
  if (owner != nullptr && ::EqualSid(sid, owner)) return true;
  return ::IsWellKnownSid(sid, WinLocalSystemSid) || ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
         ::IsWellKnownSid(sid, WinCreatorOwnerSid);
}
}  // namespace

std::string MachineName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  if (!::GetComputerNameA(name, &size)) return {};
  // The call turned size from the buffer's capacity into the name's length without the terminator.
  return std::string(name, size);
}

SecretFileState CheckSecretFile(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return SecretFileState::kMissing;
  }
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // Owner and list point into the returned descriptor, so it may be freed only after the loop.
  if (::GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              &owner, nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return SecretFileState::kMissing;
  }
  // No list at all grants everyone everything.
  SecretFileState state = dacl == nullptr ? SecretFileState::kOpenToOthers : SecretFileState::kPrivate;
  // Besides reading and writing, this covers changing the access list or the owner, since either
  // lets an account grant itself the rest.
  const ACCESS_MASK reach = FILE_READ_DATA | FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_READ | GENERIC_WRITE |
                            GENERIC_ALL | WRITE_DAC | WRITE_OWNER;
  // A list that exists but has no entries grants nobody access, so the state stays private.
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!::GetAce(dacl, i, &ace)) continue;
    auto* header = static_cast<ACE_HEADER*>(ace);
    // Only plain allow entries count. Deny entries are not offset against them, so an allowed
    // right counts even if another entry denies it.
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    // An entry granting only FILE_READ_ATTRIBUTES, for instance, does not expose the contents.
    if ((allowed->Mask & reach) == 0) continue;
    if (!IsTrusted(reinterpret_cast<PSID>(&allowed->SidStart), owner)) {
      state = SecretFileState::kOpenToOthers;
      break;
    }
  }
  ::LocalFree(descriptor);
  return state;
}

}  // namespace vestrant::platform
