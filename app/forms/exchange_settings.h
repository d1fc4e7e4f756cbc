// The exchange settings file (".xch"): the separator character alone on the first line, then the
// chosen field names one a line in column order. ANSI text like the survey files; every line ends
// with a line feed when written, and on reading a trailing CR LF (on lines longer than two
// characters) or LF is removed.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct ExchangeSettings {
    std::wstring separatorLine; // the first line as it stands, without its line end
    std::vector<std::wstring> names;
};

// The field names a settings file may hold, in the dialog's order; "NotUsed" may repeat.
const std::vector<std::wstring>& ExchangeFieldNames();
inline constexpr const wchar_t* kNotUsedField = L"NotUsed";

// Reads settings from a stream; names not in ExchangeFieldNames are dropped. False when the
// stream has no first line.
bool ReadExchangeSettings(std::FILE* file, ExchangeSettings& settings);
bool ReadExchangeSettings(const std::wstring& path, ExchangeSettings& settings);
// False when the file cannot be opened or written.
bool WriteExchangeSettings(const std::wstring& path, const ExchangeSettings& settings);
