// The text form of a hive file: UTF-8, one line per key header or value, so it can be read and,
// with the program closed, edited by hand.
//
//   VELTRA REGISTRY 1
//   ; HKEY_CURRENT_USER ...                      comment lines start with ";", blank lines are skipped
//   [Software\Brenlow\Veltra Field\Settings]     a key, its path from the hive root ("[]" the root)
//   "SurveyType"=dword:1                         REG_DWORD in decimal, 0 to 4294967295
//   "AntennaName"="Ant \"A\"\n"                  REG_SZ
//   "Blob"=hex:01,ff                             REG_BINARY, two hex digits a byte ("hex:" when empty)
//   "List"=multi:"a","","b"                      REG_MULTI_SZ ("multi:" when empty)
//
// Inside quotes \\ \" \n \r \t stand for themselves and \u{hex} for any other character value
// (control characters and the values that are no Unicode character are always written so); every
// other character stands as its UTF-8. In key paths, where "\" separates the names, the escape is
// %{hex} and covers "%", control characters and non-characters. A key is written once, before its
// values; a key that has subkeys and no values is implied by them. Keys come in enumeration order
// (case-folded names sorted), values in the order they were set, so equal trees give equal files.
#pragma once

#include "platform/registry/key_node.h"

#include <string>
#include <string_view>

namespace registry {

// The whole file for the tree under `root`; `hiveName` goes into the comment at the top.
std::string FormatHiveText(const KeyNode& root, std::wstring_view hiveName);

// Fills the empty tree under `root` from a file's bytes. Returns false for anything that is not a
// whole file of this form (bad UTF-8, unknown line, bad escape, a value named twice in one key),
// with `error` saying where: "line 7: ...".
bool ParseHiveText(std::string_view bytes, const std::shared_ptr<KeyNode>& root, std::string& error);

} // namespace registry
