/*
 * Checks the sensor channels and their calibration: the binary file they are loaded from and saved
 * to, the reset, the running extrema and means, the heading vector and the ellipse fit. The file
 * tests need no board and compare exact values and bytes. The tests with a board first serve a
 * simulator script, then start the sensor and take the channels from SensorBoard(). The heading
 * tests write raw counts straight into the compass channel, so their input does not depend on the
 * timing of board reads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "app/devices/e_compass.h"
#include "app/devices/numerics/nlsq_models.h"
#include "app/devices/tests/sensor_fixture.h"
#include "platform/files/file_modes.h"
#include "platform/time/tick_count.h"

namespace {

// Gives an empty string for a file that cannot be opened, so callers see a missing file as a wrong
// size or content. Binary mode keeps every byte as stored, which the comparison of saved files
// relies on.
std::string ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The numbers tests/data/make_calibration_file.py writes for channel k.
void PythonValues(int k, double range[3], double zero[3], double refr[3], double drift[9], double rot[9]) {
    // The loaded values are compared for exact equality, so each expression must give the very
    // double that is in the file. The 8.0 matters: with an integer 8 the term would be 0 for each
    // of the channels 0 to 3.
    const double r[3] = {1000.5 + 100 * k, 1150.25 - k, 980.0 + k / 8.0};
    const double z[3] = {300.0 - k, -200.125 + k, 50.0 * (k + 1)};
    const double f[3] = {12.0 + k, -7.5, 0.0};
    const double d[9] = {0.01 * (k + 1), -0.02, 2147483647.0, 0, 0, 0, 0, 0, k + 0.5};
    const double m[9] = {1.0, 0.001 * k, 0.0, -0.001 * k, 1.0, 0.0, 0.0, 0.0, 1.0};
    std::copy(r, r + 3, range);
    std::copy(z, z + 3, zero);
    std::copy(f, f + 3, refr);
    std::copy(d, d + 9, drift);
    std::copy(m, m + 9, rot);
}

class CalibrationFileTest : public SensorBoardTest {};

// A file written with Python's struct loads; the same numbers saved give the same bytes, text
// report included.
TEST_F(CalibrationFileTest, loads_and_writes_the_file_python_struct_reads) {
    const std::string python = ReadHostFile(std::string(VELTRA_TEST_DATA) + "/calib_python.bin");
    // 864 bytes is the binary part: 4 channels of 27 doubles (3 + 3 + 3 + 9 + 9) at 8 bytes each.
    // The file must be longer, since the text report follows.
    ASSERT_GT(python.size(), 864u);
    ASSERT_TRUE(files::WriteBinaryFile(L"\\SensorFactCalib.bin", python));
    C_SensorCalibBase calib;
    // The flag starts at 1 and a successful load clears it; a failed one leaves it set, as the
    // short file test checks.
    EXPECT_EQ(calib.noCalibrationFile, 1);
    ASSERT_EQ(calib.LoadCalibration(L"SensorFactCalib.bin"), 1);
    EXPECT_EQ(calib.noCalibrationFile, 0);
    for (int k = 0; k < 4; ++k) {
        double range[3], zero[3], refr[3], drift[9], rot[9];
        PythonValues(k, range, zero, refr, drift, rot);
        const SSensorBase* c = calib.Channel(k);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(c->range[i], range[i]);
            EXPECT_EQ(c->zeroOff[i], zero[i]);
            EXPECT_EQ(c->refrOff[i], refr[i]);
        }
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(c->drift[i], drift[i]);
            // The flat list holds the matrix row by row: i = 5 is row 1, column 2.
            EXPECT_EQ(c->rotation(i / 3, i % 3), rot[i]);
        }
    }
    ASSERT_EQ(calib.SaveCalibration(L"SensorUserCalib.bin"), 1);
    const std::string saved = ReadHostFile(root_ + "/SensorUserCalib.bin");
    EXPECT_EQ(saved, python);
    size_t rot = 0;
    // The search starts behind the binary part, so that number bytes can't be taken for a heading
    // of the report.
    for (size_t at = saved.find("Rot Matrix:\r\n", 864); at != std::string::npos;
         at = saved.find("Rot Matrix:\r\n", at + 1))
        ++rot;
    EXPECT_EQ(rot, 2u);
}

TEST_F(CalibrationFileTest, a_short_file_fails_and_changes_nothing) {
    C_SensorCalibBase source;
    source.compass->range[0] = 1234.0;
    source.accel->zeroOff[2] = -9.0;
    std::string bytes = source.CalibrationBytes();
    // One byte less than the binary part, the longest file that must still be refused.
    ASSERT_TRUE(files::WriteBinaryFile(L"\\SensorUserCalib.bin", bytes.substr(0, 863)));
    C_SensorCalibBase calib;
    // A value that is neither the default nor the one in the file, so that a partial load or a
    // reset to defaults would both show.
    calib.compass->range[0] = 5.0;
    EXPECT_EQ(calib.LoadCalibration(L"SensorUserCalib.bin"), 0);
    EXPECT_EQ(calib.compass->range[0], 5.0);
    EXPECT_EQ(calib.accel->zeroOff[2], 0.0);
    EXPECT_EQ(calib.noCalibrationFile, 1);
    EXPECT_EQ(calib.LoadCalibration(L"Absent.bin"), 0);
    // Exactly the binary part, or it followed by any text, loads.
    for (const std::string& tail : {std::string(), std::string("any text \x01\xff")}) {
        ASSERT_TRUE(files::WriteBinaryFile(L"\\SensorUserCalib.bin", bytes.substr(0, 864) + tail));
        ASSERT_EQ(calib.LoadCalibration(L"SensorUserCalib.bin"), 1);
        EXPECT_EQ(calib.compass->range[0], 1234.0);
        EXPECT_EQ(calib.accel->zeroOff[2], -9.0);
    }
}

TEST_F(CalibrationFileTest, reset_makes_open_channels_uncalibrated) {
    Serve([] {
        simsensors::SensorScript s;
        return s;
    }());
    ASSERT_EQ(SensorStart(0), 1);
    C_SensorNorvalt* board = SensorBoard();
    SSensorCompass* c = board->Compass();
    // Each value set here differs from what the reset should leave, so a field that the reset
    // forgets is caught below.
    c->range[0] = c->range[1] = 7;
    c->zeroOff[1] = 3;
    c->drift[1] = 0.5;
    c->drift[5] = 9;
    c->rotation(0, 1) = 0.3;
    c->maxima[0] = 50;
    ASSERT_EQ(board->Reset(20, 100), 1);
    EXPECT_FALSE(c->IsCalibrated());
    EXPECT_EQ(c->range[1], 0.0);
    EXPECT_EQ(c->zeroOff[1], 0.0);
    // The reset value depends on the field: ranges and offsets go to 0, this drift to kNoDouble,
    // the rotation to the identity and the maxima to a very low number that any real count will
    // exceed.
    EXPECT_EQ(c->drift[1], kNoDouble);
    EXPECT_EQ(c->drift[5], 9.0); // drift 3..8 are only stored
    EXPECT_EQ(c->rotation(0, 1), 0.0);
    EXPECT_EQ(c->rotation(1, 1), 1.0);
    EXPECT_EQ(c->maxima[0], -2147483647.0);
    // The first argument of Reset is the history length. The slots exist at once but count as
    // unfilled until samples arrive.
    EXPECT_EQ(c->history.Count(), 20);
    EXPECT_EQ(c->CountFilledHistory(), 0);
    EXPECT_EQ(board->Accelerometer()->history.Count(), 20);
}

TEST(SensorChannel, set_model_kinds) {
    SSensorCompass c;
    struct Row {
        int kind, params;
    };
    for (const Row& r :
         {Row{14, 8}, Row{15, 8}, Row{16, 7}, Row{17, 1}, Row{18, 2}, Row{19, 3}, Row{21, 3}, Row{22, 3}}) {
        ASSERT_EQ(c.SetModel(r.kind), 1) << r.kind;
        ASSERT_NE(c.Model(), nullptr);
        EXPECT_EQ(c.Model()->ParameterCount(), r.params) << r.kind;
    }
    // A kind that is not known also drops the model set before it, here the one of kind 22, so
    // callers must not go on using an earlier Model() pointer after a failure.
    EXPECT_EQ(c.SetModel(20), 0);
    EXPECT_EQ(c.Model(), nullptr);
}

TEST(SensorChannel, extrema_and_means_skip_missing_values) {
    SSensorCompass c;
    // The arguments are the three axes, and a missing one leaves just its own axis alone. Both
    // kNoValue and kNoDouble count as missing. Axis 0 sees 10 and -4, axis 1 sees 8 and 2.5, axis
    // 2 sees -5 and 1.5.
    c.UpdateMinMax(10, kNoValue, -5);
    c.UpdateMinMax(-4, 8, kNoValue);
    c.UpdateMinMax(kNoDouble, 2.5, 1.5);
    EXPECT_EQ(c.maxima[0], 10);
    EXPECT_EQ(c.minima[0], -4);
    EXPECT_EQ(c.maxima[1], 8);
    EXPECT_EQ(c.minima[1], 2.5);
    EXPECT_EQ(c.maxima[2], 1.5);
    EXPECT_EQ(c.minima[2], -5);
    c.open = 1;
    ASSERT_EQ(c.SetRangeZeroFromMinMax(), 1);
    // Half the span and the middle: (10 - -4) / 2 = 7 and (10 + -4) / 2 = 3. A channel that is not
    // open is refused, as checked further down.
    EXPECT_EQ(c.range[0], 7);
    EXPECT_EQ(c.zeroOff[0], 3);
    c.AccumulateMean(1, kNoValue, 3);
    c.AccumulateMean(3, 4, kNoValue);
    // Each axis has its own count, so a gap in one does not pull its mean down: axis 0 gives (1 +
    // 3) / 2 = 2, axis 2 keeps its single 3.
    EXPECT_EQ(c.means[0], 2);
    EXPECT_EQ(c.counts[1], 1);
    EXPECT_EQ(c.means[2], 3);
    c.open = 0;
    EXPECT_EQ(c.SetRangeZeroFromMinMax(), 0);
    struct Row {
        int x, y, z, valid;
    };
    // A raw count of 0 is treated as missing just like kNoValue.
    for (const Row& r : {Row{1, 2, 3, 1}, Row{0, 2, 3, 0}, Row{1, kNoValue, 3, 0}, Row{1, 2, 0, 0}}) {
        c.raw[0] = r.x;
        c.raw[1] = r.y;
        c.raw[2] = r.z;
        EXPECT_EQ(c.AllAxesValid(3), r.valid);
    }
    // The last row is still in place: its z of 0 does not matter when two axes are asked for.
    EXPECT_EQ(c.AllAxesValid(2), 1);
}

// The heading vector with a calibrated compass on the simulated board.
class HeadingVectorTest : public SensorBoardTest {
protected:
    C_SensorNorvalt* Start() {
        simsensors::SensorScript s;
        s.hardIron[0] = 300;
        s.hardIron[1] = -200;
        Serve(s);
        // EXPECT and not ASSERT, because an ASSERT returns without a value and so can't be used in
        // a function that returns one.
        EXPECT_EQ(SensorStart(0), 1);
        C_SensorNorvalt* board = SensorBoard();
        SSensorCompass* c = board->Compass();
        c->range[0] = 1000;
        c->range[1] = 1000;
        // The zero offsets equal the hard iron of the script, so the calibrated vector is centred
        // on 0.
        c->zeroOff[0] = 300;
        c->zeroOff[1] = -200;
        return board;
    }
    void Point(SSensorCompass* c, double headingDeg) {
        // Heading 0 lies along y and 90 along x, hence sine for x and cosine for y. Rounding to
        // whole counts shifts the heading by less than 0.05 degrees at a range of 1000, within the
        // 0.1 the tests allow.
        const double h = headingDeg * M_PI / 180;
        // The counts the simulator would give at zero tilt.
        c->raw[0] = static_cast<int>(std::lround(300 + 1000 * std::sin(h)));
        c->raw[1] = static_cast<int>(std::lround(-200 + 1000 * std::cos(h)));
        // Must not be 0, or the axis would count as missing and the heading would fail.
        c->raw[2] = 800;
    }
};

TEST_F(HeadingVectorTest, a_jump_is_ignored_once_then_taken) {
    C_SensorNorvalt* board = Start();
    SSensorCompass* c = board->Compass();
    SSensorAccel* a = board->Accelerometer();
    a->range[0] = 1000;
    // A level unit: no gravity on the first two axes, so tilt does not alter the headings expected
    // below.
    a->raw[0] = a->raw[1] = 0;
    a->raw[2] = -1000;
    double x, y;
    Point(c, 0);
    ASSERT_EQ(c->ComputeHeadingVector(x, y, a, 0.5), 1);
    EXPECT_NEAR(ECompass::HeadingFromVector(x, y), 0.0, 0.1);
    Point(c, 90); // |dx| + |dy| = 2 > 0.7
    ASSERT_EQ(c->ComputeHeadingVector(x, y, a, 0.5), 1);
    EXPECT_NEAR(ECompass::HeadingFromVector(x, y), 0.0, 0.1);
    // The same counts a second time are believed, and taken whole: smoothing at 0.5 would have
    // given 45, not 90.
    ASSERT_EQ(c->ComputeHeadingVector(x, y, a, 0.5), 1);
    EXPECT_NEAR(ECompass::HeadingFromVector(x, y), 90.0, 0.1);
    // A small change is smoothed by the factor: half way at 0.5.
    Point(c, 100);
    // From 90 to 100 degrees |dx| + |dy| is about 0.19, below the jump limit, so the smoothing
    // applies.
    ASSERT_EQ(c->ComputeHeadingVector(x, y, a, 0.5), 1);
    EXPECT_NEAR(ECompass::HeadingFromVector(x, y), 95.0, 0.1);
    // Without an accelerometer no smoothing is applied.
    ASSERT_EQ(c->ComputeHeadingVector(x, y, nullptr, 0.5), 1);
    EXPECT_NEAR(ECompass::HeadingFromVector(x, y), 100.0, 0.1);
}

TEST_F(HeadingVectorTest, fails_without_board_calibration_or_valid_axes) {
    C_SensorNorvalt* board = Start();
    SSensorCompass* c = board->Compass();
    double x = 5, y = 5;
    Point(c, 45);
    // A missing z axis is enough to fail, even when no accelerometer is passed.
    c->raw[2] = 0;
    EXPECT_EQ(c->ComputeHeadingVector(x, y, nullptr, 0.5), 0);
    Point(c, 45);
    c->range[0] = kNoDouble;
    EXPECT_EQ(c->ComputeHeadingVector(x, y, nullptr, 0.5), 0);
    // A failed call leaves the caller's vector as it was.
    EXPECT_EQ(x, 5);
    SSensorCompass detached;
    // This channel gets a range and valid axes, so that the stopped board is what the last check
    // is about.
    detached.range[0] = 1;
    detached.raw[0] = detached.raw[1] = detached.raw[2] = 1;
    SensorStop();
    EXPECT_EQ(detached.ComputeHeadingVector(x, y, nullptr, 0.5), 0);
}

TEST_F(HeadingVectorTest, ellipse_fit_needs_thirty_one_samples) {
    C_SensorNorvalt* board = Start();
    SSensorCompass* c = board->Compass();
    ASSERT_EQ(c->SetModel(kModelEllipse2D), 1);
    // The cast holds because SetModel has just created the model of this kind; it has to follow
    // that call.
    static_cast<C_NLsqEllipse2D*>(c->Model())->skew = 1;
    for (int k = 0; k < 30; ++k) {
        Point(c, k * 12.0);
        c->AddSampleToModel();
    }
    // Thirty samples cover the full turn in steps of 12 degrees and are still refused, with the
    // range left as it was. The next one, at 360, repeats the counts of 0 degrees, so it is the
    // number of samples that decides and not their spread.
    EXPECT_EQ(board->FitCompassEllipse(0), 0);
    EXPECT_EQ(c->range[0], 1000);
    Point(c, 360.0);
    c->AddSampleToModel();
    c->range[0] = 900; // start values off the truth
    c->zeroOff[1] = -150;
    ASSERT_EQ(board->FitCompassEllipse(0), 1);
    // The samples lie on a circle of radius 1000 around (300, -200). As the start values were
    // moved away by 100 and 50, a fit that changed nothing would miss the tolerance of 5.
    EXPECT_NEAR(c->range[0], 1000, 5);
    EXPECT_NEAR(c->range[1], 1000, 5);
    EXPECT_NEAR(c->zeroOff[0], 300, 5);
    EXPECT_NEAR(c->zeroOff[1], -200, 5);
}

} // namespace
