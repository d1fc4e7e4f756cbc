// AXF job fixtures: databases made by the sqlite3 tool from the committed scripts inside a fresh
// device root, and the tool's reading of what a test wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "platform/files/tests/temp_root.h"
#include "tests/support/command_output.h"

namespace axftest {

inline std::string Fixture(const std::string& name) { return std::string(VELTRA_TEST_DATA) + "/" + name; }

// Single-quoted for the shell.
inline std::string ShellQuote(const std::string& text) {
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The sqlite3 tool's output for `sql` on a host database, one line a row, columns split by "|".
inline std::string Sqlite(const std::string& hostPath, const std::string& sql) {
    const std::string command = "sqlite3 -batch " + ShellQuote(hostPath) + " " + ShellQuote(sql) + " 2>&1";
    return test_support::CommandOutput(command);
}

class JobTest : public files::testing::TempRoot {
protected:
    // Makes "<root>/My Documents/<name>" from the scripts, in order; the device path of the job.
    std::wstring MakeJob(const std::string& name, std::initializer_list<const char*> scripts) {
        std::filesystem::create_directories(Host("My Documents"));
        host_ = Host("My Documents/" + name);
        for (const char* script : scripts) {
            const std::string command = "sqlite3 -batch " + ShellQuote(host_) + " < " + ShellQuote(Fixture(script));
            EXPECT_EQ(std::system(command.c_str()), 0) << command;
        }
        std::wstring device = L"\\My Documents\\" + std::wstring(name.begin(), name.end());
        for (wchar_t& c : device)
            c = c == L'/' ? L'\\' : c;
        return device;
    }
    // The standard job: every table kind with its line records.
    std::wstring MakeStandardJob() { return MakeJob("Site.axf", {"job.sql", "line_records.sql"}); }
    std::string Query(const std::string& sql) const { return Sqlite(host_, sql); }
    const std::string& HostJob() const { return host_; }

private:
    std::string host_;
};

} // namespace axftest
