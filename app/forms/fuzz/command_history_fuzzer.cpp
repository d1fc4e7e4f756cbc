// The command history reader on any file: at most 200 commands, none empty or holding a line end,
// none longer than the read buffer; and writing them back and reading again gives the same
// commands, less those holding a secret field, which are never written.
#include "app/forms/command_history.h"

#include "platform/text/code_page.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::wstring> commands = ParseCommandHistory(bytes);
    if (commands.size() > static_cast<std::size_t>(kCommandHistoryMax))
        std::abort();
    std::vector<std::wstring> kept;
    for (const std::wstring& command : commands) {
        if (command.empty() || command.find_first_of(L"\r\n") != std::wstring::npos ||
            text::WideToAnsi(command).size() > static_cast<std::size_t>(kCommandLineMax))
            std::abort();
        if (!HoldsSecretField(command))
            kept.push_back(text::AnsiToWide(text::WideToAnsi(command)));
    }
    const std::string written = FormatCommandHistory(commands);
    if (ParseCommandHistory(written) != kept)
        std::abort();
    return 0;
}
