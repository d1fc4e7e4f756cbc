// A setup hook whose Install_Init refuses: the installer must copy nothing.
#include "platform/shell/setup_hook.h"

#define HOOK_EXPORT extern "C" __attribute__((visibility("default")))

HOOK_EXPORT int Install_Init(void*, const wchar_t*) {
    return 1;
}
HOOK_EXPORT int Install_Exit(void*, const wchar_t*, unsigned, unsigned, unsigned, unsigned, unsigned) {
    return 0;
}
HOOK_EXPORT int Uninstall_Init(void*, const wchar_t*) {
    return 0;
}
HOOK_EXPORT int Uninstall_Exit(void*) {
    return 0;
}
