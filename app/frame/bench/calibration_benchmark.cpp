// The calibration of a 100,000-point CSV job: the job read, every point recomputed from its GPS
// data, the work job written and flushed, and the job's files replaced. Each iteration starts from
// the same job file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/frame/kvb_doc.h"
#include "app/storage/csv/survey_job.h"
#include "app/storage/gps_data.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/files/device_folders.h"
#include "platform/files/device_root.h"
#include "platform/files/file_ops.h"

namespace {

// A job is built once below a temporary device root and kept aside as a template; each iteration
// then restores it, opens it in a new document and calibrates it from UTM zone 33N to zone 34N.
// The device root, the library start and the folder come first, since the job is saved and opened
// by its device path. The whole root is removed at the end.
const wchar_t* const kUtm33 =
    L"PROJCS[\"WGS 84 / UTM zone 33N\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,"
    L"298.257223563],TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]],"
    L"PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],PARAMETER[\"central_meridian\",15],"
    L"PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",0],"
    L"UNIT[\"Meters\",1]]";

void BM_Calibrate(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    std::string root = (std::filesystem::temp_directory_path() / "veltra-bench-XXXXXX").string();
    if (mkdtemp(root.data()) == nullptr || !files::SetDeviceRoot(root)) {
        state.SkipWithError("no device root");
        return;
    }
    KRAVStartLibrary(root.c_str(), files::kProgramFile);
    files::CreateFolders(L"\\My Documents");
    const std::wstring job = L"\\My Documents\\big.csv";
    // Two edits make the target system: the zone in the name and the central meridian, 15 to 21
    // degrees. The 21 characters replaced are the quoted parameter name (18), the comma and two
    // digits.
    std::wstring fitted(kUtm33);
    fitted.replace(fitted.find(L"33N"), 3, L"34N");
    fitted.replace(fitted.find(L"\"central_meridian\",15"), 21, L"\"central_meridian\",21");
    {
        CKVBDoc doc;
        doc.CoordSystem().SetWkt(kUtm33, false);
        SurveyJob map;
        map.SetCoordinateSystem(doc.CoordSystem().GetWkt());
        map.Save(job);
        VectorStorage* storage = static_cast<VectorLayer*>(map.GetVectorLayer(0))->GetStorage();
        for (int k = 0; k < points; ++k) {
            AttributeValues values{};
            SetAttributeText(values[0], std::to_wstring(k));
            GpsData gps;
            gps.status = 5;
            // The recomputation starts from these positions, so the grid coordinates passed to
            // AddPoint need not match them. The last of 100,000 points lies at 46.099999,
            // 18.099999, about 3 degrees from both central meridians.
            gps.latitude = 46 + k * 1e-6;
            gps.longitude = 18 + k * 1e-6;
            gps.altitude = 300;
            storage->AddPoint({500000.0 + k, 5000000.0 + k, 1}, values, &gps);
        }
    }
    // The block above has destroyed its map and document by now, so whatever their destructors
    // write is in the template.
    const std::string host = root + "/My Documents/big.csv";
    std::filesystem::copy_file(host, root + "/big.template");
    for (auto _ : state) {
        // Restoring the file is untimed. Without it a second iteration would open a job already in
        // zone 34N.
        state.PauseTiming();
        std::filesystem::copy_file(root + "/big.template", host, std::filesystem::copy_options::overwrite_existing);
        state.ResumeTiming();
        CKVBDoc doc;
        doc.OnOpenDocument(job);
        if (!doc.ApplyCalibration(doc.CoordSystem().GetWkt(), fitted))
            state.SkipWithError("calibration failed");
    }
    std::filesystem::remove_all(root);
}
// Real time includes the waiting for the disk, which processor time leaves out.
BENCHMARK(BM_Calibrate)->Arg(100000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
