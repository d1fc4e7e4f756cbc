/*
 * Exercises the list of terrestrial reference frames: lookup, the reference tree that joins
 * frames, loading and saving tables, and the steps that move geocentric points between frames. The
 * lookup and chain tests share one built-in list, the file tests build lists of their own, and the
 * last test takes its frames from the process's list. A test that changes the process's list
 * therefore has to put the built-in table back before it ends. Tables go through files under the
 * device root, where the error log is read as well.
 */
#include "coordinates/transform/engine/library_state.h"
#include "coordinates/transform/engine/reference_frame.h"
#include "coordinates/transform/engine/step_chain.h"
#include "coordinates/transform/engine/tests/test_root.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// The list is filled on the first call and then shared by the tests that ask for it. FillTrfChain
// writes its links into these shared frames, so a test should build the chain it reads and not
// count on links left from before.
CKRAVTerrestrialReferenceFrameList& BuiltIn() {
    static CKRAVTerrestrialReferenceFrameList list;
    static bool made = false;
    if (!made) {
        list.Initialize();
        made = true;
    }
    return list;
}

TEST(CKRAVTerrestrialReferenceFrameList, finds_frames_by_name_ignoring_case_but_not_the_nameless_igs05) {
    CKRAVTerrestrialReferenceFrameList& list = BuiltIn();
    EXPECT_EQ(list.GetCount(), 14);
    ASSERT_NE(list.GetTRFByName(L"itrf00"), nullptr);
    EXPECT_EQ(list.GetTRFByName(L"itrf00"), list.GetITRF00());
    // IGS05 carries an empty name and the id -1, so a search by name misses it and GetIGS05 is the
    // way to reach it.
    EXPECT_EQ(list.GetTRFByName(L"IGS05"), nullptr);
    EXPECT_EQ(list.GetIGS05()->GetName(), L"");
    EXPECT_EQ(list.GetIGS05()->GetId(), -1);
    EXPECT_EQ(list.GetTRFByName(L"nad83_cors96")->GetId(), 2);
    // Unlike GetTRFByName, the static id lookups heed case: ITRF97 gives 12 and itrf97 gives -1,
    // the answer for an unknown name.
    EXPECT_EQ(CKRAVTerrestrialReferenceFrame::GetTRF_ID(L"ITRF97"), 12);
    EXPECT_EQ(CKRAVTerrestrialReferenceFrame::GetTRF_ID(L"itrf97"), -1);
    EXPECT_EQ(CKRAVTerrestrialReferenceFrame::GetECM_ID(L"NUVEL1A"), 1);
    EXPECT_EQ(CKRAVTerrestrialReferenceFrame::GetECM_ID(L"htdp"), -1);
}

TEST(CKRAVTerrestrialReferenceFrameList, joins_two_frames_in_the_root_both_reach) {
    CKRAVTerrestrialReferenceFrameList& list = BuiltIn();
    auto frame = [&list](const wchar_t* name) { return list.GetTRFByName(name); };
    struct Case {
        CKRAVTerrestrialReferenceFrame* a;
        CKRAVTerrestrialReferenceFrame* b;
        CKRAVTerrestrialReferenceFrame* common;
    };
    // Where one frame is an ancestor of the other, the ancestor itself is the answer, as with
    // ITRF97 and ITRF00. A missing frame gives null instead of the other frame.
    const Case cases[] = {
        {frame(L"NAD83_CORS96"), frame(L"ITRF88"), list.GetITRF00()},
        {frame(L"ITRF97"), list.GetITRF00(), list.GetITRF00()},
        {frame(L"NAD83_CORS96"), list.GetITRF05(), list.GetITRF05()},
        {list.GetITRF05(), list.GetIGS05(), list.GetIGS05()},
        {nullptr, list.GetITRF00(), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.GetReferenceTrfPath(c.a, c.b), c.common);
}

TEST(CKRAVTerrestrialReferenceFrameList, links_chains_along_the_references) {
    CKRAVTerrestrialReferenceFrameList& list = BuiltIn();
    CKRAVTerrestrialReferenceFrame* cors96 = list.GetNAD83_CORS96();
    EXPECT_EQ(list.FillTrfChain(cors96, list.GetITRF05()), 1);
    // The links run from the target back to the start: ITRF05 points to ITRF00, which points to
    // NAD83_CORS96.
    EXPECT_EQ(list.GetITRF00()->GetChain(), cors96);
    EXPECT_EQ(list.GetITRF05()->GetChain(), list.GetITRF00());
    EXPECT_EQ(list.FillTrfChain(list.GetTRFByName(L"ITRF88"), list.GetIGS05()), 0);
    // A null target is accepted as long as there is a frame to start from; a null start is
    // refused.
    EXPECT_EQ(list.FillTrfChain(list.GetTRFByName(L"ITRF88"), nullptr), 1);
    EXPECT_EQ(list.FillTrfChain(nullptr, nullptr), 0);
}

TEST(CKRAVTerrestrialReferenceFrameList, takes_a_table_only_when_every_line_reads) {
    // A sound line is a name and fifteen numbers parted by tabs, here 1997 and then 1 to 14. As
    // the values count up, the 14 read back at index 14 shows that none was dropped or shifted.
    const std::string itrf97 = "ITRF97\t1997\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\r\n";
    const struct {
        const char* name;
        std::string text;
        int badLine; // 0: the table is taken
    } cases[] = {
        {"sound, with a blank line and the nameless frame",
         itrf97 + "\r\n\t2005\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n", 0},
        {"fourteen numbers", itrf97 + "ITRF96\t1997\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\r\n", 2},
        {"a name outside the table", "MYFRAME\t2010\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n" + itrf97, 1},
        {"text after the numbers", itrf97 + itrf97.substr(0, itrf97.size() - 2) + " x\r\n", 2},
        {"no tab", itrf97 + "ITRF96 1997 1 2 3 4 5 6 7 8 9 10 11 12 13 14\r\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        krav_test::WriteDeviceFile("frames/table.txt", c.text);
        CKRAVTerrestrialReferenceFrameList list;
        list.Initialize();
        // The log grows from case to case, so its length is noted before the load and only the
        // text added after that is compared.
        const std::string logBefore = krav_test::ReadHostFile(krav_test::DeviceRoot() + "/_err.err");
        EXPECT_EQ(list.Load("\\frames\\table.txt", 1), c.badLine == 0 ? 1 : 0);
        const std::string log = krav_test::ReadHostFile(krav_test::DeviceRoot() + "/_err.err").substr(logBefore.size());
        if (c.badLine == 0) {
            // The loaded table replaces the fourteen built-in frames, and neither the blank line
            // nor the nameless one adds an entry.
            ASSERT_EQ(list.GetCount(), 1);
            EXPECT_EQ(list.GetTRF(0)->GetParameters()[14], 14.0);
            EXPECT_EQ(log, "");
        } else {
            // The built-in table stays whole, and the log says where the file went wrong.
            ASSERT_EQ(list.GetCount(), 14);
            // The file's own ITRF97 line has 1 in this place, so 0.0067 shows that no sound line
            // of a refused file got into the list.
            EXPECT_EQ(list.GetTRFByName(L"ITRF97")->GetParameters()[1], 0.0067);
            EXPECT_EQ(list.GetReferenceTrfPath(list.GetTRFByName(L"ITRF97"), list.GetITRF05()), list.GetITRF05());
            EXPECT_NE(log.find("file is incorrect\r\n  in module\t\\frames\\table.txt\r\n          :\tline " +
                               std::to_string(c.badLine) + "\r\n"),
                      std::string::npos)
                << log;
        }
    }
}

TEST(CKRAVTerrestrialReferenceFrameList, frames_handed_out_outlive_a_reload) {
    krav_test::WriteDeviceFile("frames/reload.txt", "ITRF00\t2000\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n");
    // The process's list, as systems hold its frames; the built-in table is put back at the end.
    CKRAVTerrestrialReferenceFrameList& list = *CKRAVTerrestrialReferenceFrameList::GetInstanceTRFList();
    list.Initialize();
    CKRAVTerrestrialReferenceFrame* cors96 = list.GetNAD83_CORS96();
    CKRAVTerrestrialReferenceFrame* itrf00 = list.GetITRF00();
    CKRAVGeocentricProjStepTrf step(cors96, itrf00, 2010.0);
    ASSERT_EQ(step.Initialize(), 1);
    CKRAVGeoPos before;
    step.TransFrom(CKRAVGeoPos(4e6, 3e5, 5e6), before);
    {
        // The current realisation is shared by the whole process, so it is changed under the
        // library mutex, which is released before the load.
        std::lock_guard<std::recursive_mutex> lock(krav::LibraryMutex());
        // Points the realisation at a frame that the reload takes out of the list, to see that
        // Load resets it to null.
        krav::CurrentRealisation().frame = cors96;
    }
    ASSERT_EQ(list.Load("\\frames\\reload.txt", 1), 1);
    EXPECT_EQ(list.GetCount(), 1);
    // The file's one line is named ITRF00, yet GetITRF00 gives null: the frame loaded from a file
    // is in the list but does not fill this getter or reference slot 0.
    EXPECT_EQ(list.GetITRF00(), nullptr);
    EXPECT_EQ(list.GetReferenceTrfFromReferenceArray(0), nullptr);
    EXPECT_EQ(krav::CurrentRealisation().frame, nullptr);
    // The step and the pointers taken before still reach their frames (AddressSanitizer watches).
    EXPECT_EQ(cors96->GetName(), L"NAD83_CORS96");
    EXPECT_EQ(cors96->GetReference(), itrf00);
    CKRAVGeoPos after;
    step.TransFrom(CKRAVGeoPos(4e6, 3e5, 5e6), after);
    EXPECT_EQ(after.x, before.x);
    // Without this the process's list would hold just the one frame from the file, and the test
    // against cct below would look up its other frames in vain.
    list.ClearAll();
    list.Initialize();
    EXPECT_EQ(list.GetTRFByName(L"NAD83_CORS96"), list.GetNAD83_CORS96());
    EXPECT_EQ(list.GetReferenceTrfPath(list.GetNAD83_CORS96(), list.GetITRF05()), list.GetITRF05());
}

TEST(CKRAVTerrestrialReferenceFrameList, saves_what_it_holds) {
    krav_test::WriteDeviceFile("frames/ITRF.txt", "an older table\r\n");
    CKRAVTerrestrialReferenceFrameList builtIn;
    builtIn.Initialize();
    ASSERT_EQ(builtIn.Save(L"\\frames\\ITRF.txt"), 1);
    std::istringstream saved(krav_test::ReadHostFile(krav_test::DeviceRoot() + "/frames/ITRF.txt"));
    std::string line;
    std::getline(saved, line);
    EXPECT_EQ(line, "\t2005\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\r"); // the nameless IGS05
    // Skips the second line; the third, ITRF00, shows the number format, with plain zeros and
    // small values such as 4E-10. The lines end in CRLF and getline strips the LF alone, hence the
    // \r in the expected text.
    std::getline(saved, line);
    std::getline(saved, line);
    EXPECT_EQ(line,
              "ITRF00\t2000\t0.0001\t-0.0008\t-0.0058\t0\t0\t0\t4E-10\t-0.0002\t0.0001\t-0.0018\t0\t0\t0\t8E-11\r");
    int lines = 3;
    while (std::getline(saved, line))
        ++lines;
    EXPECT_EQ(lines, 14);

    CKRAVTerrestrialReferenceFrameList reread;
    ASSERT_EQ(reread.Load("\\frames\\ITRF.txt", 1), 1);
    EXPECT_EQ(reread.GetCount(), 13); // the line with no name carries nothing
    // This save finds a table already in place, and a non-empty ITRF.bak must lie beside it
    // afterwards.
    EXPECT_EQ(builtIn.Save(L"\\frames\\ITRF.txt"), 1);
    EXPECT_FALSE(krav_test::ReadHostFile(krav_test::DeviceRoot() + "/frames/ITRF.bak").empty());
}

// Every built-in frame against PROJ's cct (+init=ITRF2000:<frame>, and the coordinate-frame
// Helmert of NAD83(CORS96)); rows made by make_peer_data.py.
TEST(CKRAVGeocentricProjStepTrf, carries_itrf2000_into_each_frame_as_cct_does) {
    std::ifstream in(VELTRA_TEST_DATA "/peer_frames.txt");
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name;
        double epoch, x, y, z, fx, fy, fz;
        fields >> name >> epoch >> x >> y >> z >> fx >> fy >> fz;
        SCOPED_TRACE(testing::Message() << name << " " << epoch);
        CKRAVTerrestrialReferenceFrameList* list = CKRAVTerrestrialReferenceFrameList::GetInstanceTRFList();
        const std::wstring wide(name.begin(), name.end());
        // The named frame comes first and ITRF00 second, so TransFrom leads from ITRF00 to the
        // named frame and TransInto leads back.
        CKRAVGeocentricProjStepTrf step(list->GetTRFByName(wide.c_str()), list->GetITRF00(), epoch);
        ASSERT_EQ(step.Initialize(), 1);
        CKRAVGeoPos moved;
        step.TransFrom(CKRAVGeoPos(x, y, z), moved);
        // The peer's coordinates are met to 0.1 mm, while the way back must return to the start
        // within a thousandth of a millimetre.
        EXPECT_NEAR(moved.x, fx, 1e-4);
        EXPECT_NEAR(moved.y, fy, 1e-4);
        EXPECT_NEAR(moved.z, fz, 1e-4);
        CKRAVGeoPos back;
        step.TransInto(moved, back);
        EXPECT_NEAR(back.x, x, 1e-6);
        ++rows;
    }
    // The exact count, 264, catches a data file that is absent or cut short, for which the loop
    // alone would pass without a check.
    EXPECT_EQ(rows, 11 * 6 * 4);
}

} // namespace
