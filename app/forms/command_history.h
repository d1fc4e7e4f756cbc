// The history of the receiver commands a user typed on the troubleshooting page, kept in
// "SendCmd.log" in the device's root folder: ANSI text, one command a line, each line ended by CR LF,
// at most 200 commands of at most 383 bytes (a longer line reads as several commands).
//
// A command that carries one of the receiver's secret fields (a PIN or a password: a "PIN" or "PWD"
// field, in any case) is never written: the file would keep it in the clear. It stays in the
// page's list while the page is open.
#pragma once

#include <string>
#include <vector>

inline constexpr wchar_t kCommandHistoryFile[] = L"SendCmd.log";
inline constexpr int kCommandHistoryMax = 200;
inline constexpr int kCommandLineMax = 383; // bytes of one command, as the history reads and sends it

// The commands in the file's bytes, in order, at most `maxCommands`: each line's CR and LF
// characters removed, its text up to a NUL, converted from the ANSI code page; blank lines skipped.
std::vector<std::wstring> ParseCommandHistory(const std::string& bytes, int maxCommands = kCommandHistoryMax);

// The file's bytes for `commands`: the first `maxCommands` entries that are not empty, each
// followed by CR LF, except those holding a secret field.
std::string FormatCommandHistory(const std::vector<std::wstring>& commands, int maxCommands = kCommandHistoryMax);

// True when a field of the command (between commas, or before the checksum's "*") reads "PIN" or
// "PWD" without regard to case.
bool HoldsSecretField(const std::wstring& command);

// Reads the history file; empty when it is missing or cannot be read.
std::vector<std::wstring> LoadCommandHistory();
// Replaces the history file through a temporary file and a rename; false when it cannot be written
// (the old file then stays whole).
bool SaveCommandHistory(const std::vector<std::wstring>& commands);
