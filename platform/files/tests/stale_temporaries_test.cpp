/*
 * Tests the sweep that clears a job's leftover temporaries, and the naming that the sweep relies
 * on. A temporary carries the id of the process that wrote it, so leftovers of ended processes can
 * be told from writes still going on.
 */
#include "platform/files/stale_temporaries.h"
#include "platform/files/tests/temp_root.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

class StaleTemporariesTest : public files::testing::TempRoot {};

using files::testing::DeadPid;

TEST_F(StaleTemporariesTest, a_jobs_temporaries_of_ended_processes_go_and_nothing_else) {
    // DeadPid has waited for its child, so the id no longer belongs to a process; the test's own
    // id stands for a live one.
    const std::string dead = DeadPid();
    const std::string alive = std::to_string(getpid());
    // Names match ignoring case, and the job name must match in full: "roadside" is not "roads".
    // The ending after the id has six characters, so the seven of "toolong" keep that file.
    const struct {
        std::string name;
        bool stale;
    } cases[] = {
        {"Roads.shp.log.tmp-" + dead + "-a1B2c3", true},
        {"roads.dbf.tmp-Xy12Zq", true}, // written before temporaries carried their process
        {"~vfl" + dead + "_7_roads.shx", true},
        {"roads.shp.replacing.tmp-" + dead + "-qwerty", true},
        {"roads.dbf.tmp-" + alive + "-a1B2c3", false}, // a write of this run, still going
        {"~vfl" + alive + "_7_roads.shp", false},
        {"roads.shp", false},
        {"roads.shp.log", false},
        {"roadside.shp.tmp-" + dead + "-a1B2c3", false}, // another job's
        {"~vfl" + dead + "_7_roadside.shp", false},
        {"other.shp.tmp-Xy12Zq", false},
        {"roads.shp.tmp-" + dead + "-toolong", false},
    };
    std::filesystem::create_directories(Host("Jobs"));
    for (const auto& c : cases)
        WriteHost("Jobs/" + c.name, "x");
    // Asked for the .shp alone, the sweep also takes the job's .dbf and .shx temporaries: four
    // rows are stale.
    EXPECT_EQ(files::SweepStaleTemporaries(L"\\Jobs\\ROADS.shp"), 4);
    for (const auto& c : cases)
        EXPECT_EQ(std::filesystem::exists(Host("Jobs/" + c.name)), !c.stale) << c.name;
}

TEST_F(StaleTemporariesTest, an_atomic_write_names_its_temporary_after_its_process) {
    // The callback runs in the middle of the write, when the temporary is the one regular file in
    // the root; its result feeds the assertion.
    ASSERT_TRUE(files::WriteFileAtomically(Host("f.txt"), [this](int) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Root()))
            if (entry.is_regular_file()) // a fresh root holds the standard folders too
                names.insert(entry.path().filename().string());
        // The expected name is the target's, then the infix, then six more characters.
        const std::string infix = "f.txt" + files::AtomicTemporaryInfix();
        return names.size() == 1 && names.begin()->rfind(infix, 0) == 0 && names.begin()->size() == infix.size() + 6;
    }));
    // After the write just f.txt is left.
    EXPECT_EQ(EntryCount(), 1u);
}

} // namespace
