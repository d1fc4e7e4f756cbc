// A fresh device root per test, with the registry's hives loaded anew from it.
#pragma once

#include "platform/files/tests/temp_root.h"
#include "platform/registry/registry.h"

namespace registry::testing {

class FreshRegistry : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        UnloadHives();
    }
    void TearDown() override {
        UnloadHives();
        TempRoot::TearDown();
    }
};

} // namespace registry::testing
