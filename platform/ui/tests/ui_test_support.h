// The sample resource module of the tests as the program's own.
#pragma once

#include "platform/ui/resources.h"

#include <gtest/gtest.h>

namespace ui_test {

inline ui::ResourceModule& UseSampleResources() {
    ui::ResourceModule* m = ui::ResourceModule::Embedded("sample");
    EXPECT_NE(m, nullptr);
    ui::SetProgramResources(m);
    ui::SetCurrentResources(nullptr);
    return *m;
}

} // namespace ui_test
