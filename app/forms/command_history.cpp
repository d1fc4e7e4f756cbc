/*
 * Turns the history file's bytes into a list of commands and back. Loading reads the whole file
 * and parses it; saving formats the list, which drops blank and secret-bearing commands, and
 * replaces the file in one step. The parser and formatter touch no file, so they can be used on
 * plain strings.
 */
#include "app/forms/command_history.h"

#include "platform/files/device_root.h"
#include "platform/files/file_modes.h"
#include "platform/text/code_page.h"

#include <algorithm>
#include <cwctype>

std::vector<std::wstring> ParseCommandHistory(const std::string& bytes, int maxCommands) {
    std::vector<std::wstring> commands;
    std::size_t at = 0;
    // Each read takes up to the end of the line, at most the buffer of one command.
    while (at < bytes.size() && static_cast<int>(commands.size()) < maxCommands) {
        std::size_t end = at;
        // A read stops at the limit even inside a line: 400 characters give one command of 383 and
        // one of 17.
        while (end < bytes.size() && end - at < static_cast<std::size_t>(kCommandLineMax) && bytes[end] != '\n')
            ++end;
        // The LF counts towards the limit too. After 383 characters the CR LF is left for the next
        // read, which comes out blank.
        if (end < bytes.size() && bytes[end] == '\n' && end - at < static_cast<std::size_t>(kCommandLineMax))
            ++end;
        // A NUL ends the command's text; the rest of that read is lost.
        std::string line;
        for (std::size_t i = at; i < end && bytes[i] != '\0'; ++i)
            if (bytes[i] != '\r' && bytes[i] != '\n')
                line.push_back(bytes[i]);
        // Blank lines are no commands (a line of the full length leaves its CR LF as one).
        if (!line.empty())
            commands.push_back(text::AnsiToWide(line));
        at = end;
    }
    return commands;
}

bool HoldsSecretField(const std::wstring& command) {
    std::size_t start = 0;
    // The test includes start == size so that the empty field after a trailing separator ends the
    // scan normally; the step past the last field then makes start size + 1.
    while (start <= command.size()) {
        std::size_t end = command.find_first_of(L",*", start);
        if (end == std::wstring::npos)
            end = command.size();
        // Only whole fields match: in "SET,pwd,x*00" the second does, while "PINS" is too long.
        if (end - start == 3) {
            std::wstring field = command.substr(start, 3);
            for (wchar_t& c : field)
                c = static_cast<wchar_t>(std::towupper(c));
            if (field == L"PIN" || field == L"PWD")
                return true;
        }
        start = end + 1;
    }
    return false;
}

std::string FormatCommandHistory(const std::vector<std::wstring>& commands, int maxCommands) {
    std::string bytes;
    // A negative maximum becomes 0 before the cast, which would otherwise turn it into a huge
    // count.
    const std::size_t count = std::min(commands.size(), static_cast<std::size_t>(std::max(maxCommands, 0)));
    for (std::size_t i = 0; i < count; ++i) {
        if (commands[i].empty() || HoldsSecretField(commands[i]))
            continue;
        bytes += text::WideToAnsi(commands[i]);
        bytes += "\r\n";
    }
    return bytes;
}

std::vector<std::wstring> LoadCommandHistory() {
    std::string bytes;
    if (!files::ReadBinaryFile(kCommandHistoryFile, bytes))
        return {};
    return ParseCommandHistory(bytes);
}

bool SaveCommandHistory(const std::vector<std::wstring>& commands) {
    std::string hostPath;
    return files::ToHostPath(kCommandHistoryFile, hostPath) &&
           files::WriteFileAtomically(hostPath, FormatCommandHistory(commands));
}
