// Reads arbitrary bytes as the text of a resource module (the program's own, or a language module
// a user drops beside it): a module either reads or is refused with the line and the reason.
#include "platform/ui/resources.h"
#include "tests/support/fuzz_check.h"

using namespace ui;

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::unique_ptr<ResourceModule> module = ResourceModule::Parse(text, {}, &error);
    if (!module) {
        Check(!error.empty());
        return 0;
    }
    // What the program looks up first: the strings and templates of the low ids.
    for (int id = 0; id < 300; ++id) {
        if (const DialogTemplate* dialog = module->FindDialog(id))
            for (const ControlTemplate& control : dialog->controls)
                dialog->Find(control.id);
        module->FindString(id);
        module->FindMenu(id);
    }
    module->VersionValue(L"FileVersion");
    return 0;
}
