/*
 * Parses the compiled-in dialog text on the first request and serves templates from that one
 * module afterwards; text that does not parse ends the process.
 */
#include "launcher/launcher_resources.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace launcher {

namespace {

const char kDialogs[] =
#include "launcher_dialogs.inc"
    ;

} // namespace

const ui::DialogTemplate& DialogTemplateOf(int id) {
    static const std::unique_ptr<ui::ResourceModule> module = [] {
        std::string error;
        auto m = ui::ResourceModule::Parse(kDialogs, {}, &error);
        if (!m) {
            std::fprintf(stderr, "launcher: dialog resources: %s\n", error.c_str());
            std::abort();
        }
        return m;
    }();
    // Static, so the returned reference stays valid when no template has the id.
    static const ui::DialogTemplate empty;
    const ui::DialogTemplate* t = module->FindDialog(id);
    return t ? *t : empty;
}

} // namespace launcher
