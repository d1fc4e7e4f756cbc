// Per-user protection of secret texts (passwords, PINs) before they are stored in the registry:
// authenticated encryption (XChaCha20-Poly1305) under a key that only the user can read. The key is
// 32 random bytes in "<config>/veltra-field/data-protection.key", where <config> is $XDG_CONFIG_HOME
// when it is absolute, else ~/.config; the file is made once with mode 0600 in a 0700 folder, and a
// key file that others may read or write, or that the user does not own, is refused. The key never
// lies in the device root, so a copied device root (or its hive file) does not carry it along.
//
// A protected text is "VDP1:" followed by base64 of nonce, cipher text and tag. The context (the
// value's name) is bound in as additional data, so a protected text moved to another value does not
// unprotect. Texts are encrypted as UTF-8.
#pragma once

#include <string>

namespace registry {

// The protected form of `plain`; false (and `protectedText` emptied) when no key can be had.
bool ProtectText(const std::wstring& plain, const std::wstring& context, std::wstring& protectedText);

// The plain text of a protected form; false when the text is not one, was changed, belongs to
// another context or key, or no key can be read.
bool UnprotectText(const std::wstring& protectedText, const std::wstring& context, std::wstring& plain);

// True when the text carries the protected form's prefix.
bool LooksProtected(const std::wstring& text);

// The host path of the key file (computed from the environment at each call).
std::string DataProtectionKeyPath();

} // namespace registry
