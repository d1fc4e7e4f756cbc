// A fresh device root for each test of the map model, with "\My Documents" made.
#pragma once

#include <string>

#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/files/tests/temp_root.h"

class MapFolderTest : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
    }
    static std::string ReadText(const std::wstring& path) {
        std::string text;
        files::ReadAnsiTextFile(path, text);
        return text;
    }
};
