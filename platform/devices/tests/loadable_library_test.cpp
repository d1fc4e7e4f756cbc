/*
 * Runs the library loader against a real shared object, copied into a program folder below a
 * temporary root. The tests cover which names find that copy, when it leaves the process, what a
 * failed load leaves behind and the order in which candidate paths are tried.
 */
#include "platform/devices/loadable_library.h"
#include "platform/files/tests/temp_root.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class LoadableLibraryTest : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        fs::create_directories(Host("Program Files/Veltra Field"));
        // Spelled unlike the name the system asks for: the program folder is searched ignoring case.
        m_installed = Host("Program Files/Veltra Field/libVTestPlugin.so");
        fs::copy_file(VELTRA_TEST_PLUGIN, m_installed);
    }
    // RTLD_NOLOAD yields a handle only if the library is already in the process. That handle
    // counts as a reference, so without the dlclose the probe itself would keep the library
    // loaded.
    static bool StillLoaded(const std::string& path) {
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr)
            dlclose(handle);
        return handle != nullptr;
    }
    std::string m_installed;
};

TEST_F(LoadableLibraryTest, finds_the_host_form_of_a_dll_name_in_the_program_folder) {
    // Another case with the extension, no extension at all, and a full device path must all end at
    // the same file.
    const wchar_t* names[] = {L"vtestplugin.DLL", L"VTestPlugin", L"\\program files\\veltra field\\VTESTPLUGIN.dll"};
    for (const wchar_t* name : names) {
        devices::LoadableLibrary library;
        ASSERT_TRUE(library.Load(name)) << library.LastError();
        EXPECT_EQ(library.LoadedFrom(), m_installed);
        auto openMap = library.Function<int (*)()>("OpenMap");
        ASSERT_NE(openMap, nullptr);
        EXPECT_EQ(openMap(), 42);
        EXPECT_EQ(library.Symbol("NoSuchExport"), nullptr);
    }
}

TEST_F(LoadableLibraryTest, unloads_when_it_goes_and_moves_ownership) {
    {
        // The inner scope makes the destructors run before the last check, which expects the
        // library to be gone.
        devices::LoadableLibrary first;
        ASSERT_TRUE(first.Load(L"VTestPlugin.dll"));
        devices::LoadableLibrary second(std::move(first));
        EXPECT_FALSE(first.IsLoaded());
        EXPECT_EQ(first.Symbol("OpenMap"), nullptr);
        EXPECT_NE(second.Symbol("OpenMap"), nullptr);
        EXPECT_TRUE(StillLoaded(m_installed));
    }
    EXPECT_FALSE(StillLoaded(m_installed));
}

TEST_F(LoadableLibraryTest, names_on_the_search_path_load_and_missing_ones_fail_with_a_reason) {
    devices::LoadableLibrary library;
    ASSERT_TRUE(library.Load(L"libm.so.6")) << library.LastError();
    EXPECT_EQ(library.LoadedFrom(), "libm.so.6");
    EXPECT_NE(library.Symbol("cos"), nullptr);

    // The object still holds libm when the first bad name arrives, so IsLoaded turning false shows
    // that a failed Load also drops the earlier library.
    const wchar_t* missing[] = {L"DFHBFMAN.dll", L"", L"/usr/lib/evil.so", L"\\..\\x.dll"};
    for (const wchar_t* name : missing) {
        EXPECT_FALSE(library.Load(name)) << testing::PrintToString(std::wstring(name));
        EXPECT_FALSE(library.IsLoaded());
        EXPECT_FALSE(library.LastError().empty());
    }
}

TEST_F(LoadableLibraryTest, candidates_follow_the_search_order) {
    std::string folder = Host("Program Files/Veltra Field/");
    EXPECT_EQ(devices::LoadableLibrary::Candidates(L"DFLBF.dll"),
              (std::vector<std::string>{"DFLBF.dll", "libDFLBF.so", folder + "DFLBF.dll", folder + "libDFLBF.so"}));
    // A name that already has .so in it gets no second spelling, so two candidates remain instead
    // of four.
    EXPECT_EQ(devices::LoadableLibrary::Candidates(L"plugin.so.1"),
              (std::vector<std::string>{"plugin.so.1", folder + "plugin.so.1"}));
}

} // namespace
