// Message boxes, by text or by string id, with the platform's icon, button and default-button flags
// (MB_*). The caption is the application's title unless given. A message-box hook (modal_hooks.h)
// answers instead of the user, for tests.
#pragma once

#include "platform/ui/types.h"

#include <string>

namespace ui {

enum MessageBoxFlags : unsigned {
    MbOk = 0x0,
    MbOkCancel = 0x1,
    MbAbortRetryIgnore = 0x2,
    MbYesNoCancel = 0x3,
    MbYesNo = 0x4,
    MbRetryCancel = 0x5,
    MbIconError = 0x10,
    MbIconQuestion = 0x20,
    MbIconWarning = 0x30,
    MbIconInformation = 0x40,
    MbDefButton1 = 0x000,
    MbDefButton2 = 0x100,
    MbDefButton3 = 0x200,
    MbButtonMask = 0xF,
    MbIconMask = 0xF0,
    MbDefMask = 0xF00
};

// Shows the box modally; the answer (IdOk, IdYes, ...).
int MessageBox(const std::wstring& text, unsigned flags = MbOk, const std::wstring& caption = {});
// The text of string `id` from the resource modules.
int MessageBoxById(int stringId, unsigned flags = MbOk, const std::wstring& caption = {});

// The answer the default button gives.
int DefaultAnswer(unsigned flags);

// The caption message boxes take when none is given (the application title).
void SetMessageBoxCaption(const std::wstring& caption);
const std::wstring& MessageBoxCaption();

} // namespace ui
