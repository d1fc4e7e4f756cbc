/*
 * Picks a free file name for a voice memo, has the recorder form write to it, and hands stored
 * files to the shell to open.
 */
#include "app/forms/voice_memo.h"

#include "platform/files/device_root.h"
#include "platform/files/file_ops.h"
#include "platform/shell/shell_execute.h"
#include "platform/shell/voice_recorder_form.h"
#include "platform/text/format.h"

namespace {
constexpr int kMaxMemos = 1000;
}

std::wstring NextVoiceMemoPath(const std::wstring& folder) {
    // The lowest free number wins, so gaps are refilled: with Sound1 and Sound3 present, the
    // result is Sound2.
    for (int n = 1; n <= kMaxMemos; ++n) {
        const std::wstring candidate = text::Format(L"%ls\\Sound%d.wav", folder.c_str(), n);
        if (files::GetFileAttributes(candidate) == files::kInvalidAttributes)
            return candidate;
    }
    return {};
}

int RecordVoiceMemo(ui::Window* parent, std::wstring& path, const std::wstring& folder) {
    const std::wstring candidate = NextVoiceMemoPath(folder);
    std::string host;
    if (candidate.empty() || !files::ToHostPath(candidate, host))
        return 0;
    // The file must exist as well; `path` changes only on success.
    if (!shell::RecordVoice(parent, host) || !files::FileExists(candidate))
        return 0;
    path = candidate;
    return 1;
}

int OpenWithShell(const std::wstring& path) {
    return shell::ShellExecute(path, L"") ? 1 : 0;
}
