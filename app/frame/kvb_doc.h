// The job document: owns what a job needs at run time — the job map (a Map of the class the job
// file's extension names), the background map "\My Documents\Map.bkg", the job coordinate system,
// the receiver driver, the position processor with its two logging slots, distance and area
// accumulators, the external device drivers, the compass, the magnetic model, the feature-code
// pick list, the command state and the values of the next feature. New creates a job through the
// job factory, Open opens one and stores again the lines a crash left in recovery files. The job
// map is never null: without a job it is an empty map file. The job map and the job system change
// only while both logging slots are idle, under the position processor's transformation lock.
#pragma once

#include "app/devices/e_compass.h"
#include "app/devices/locator_rd8000.h"
#include "app/devices/locator_vlocpro.h"
#include "app/devices/marker_locator.h"
#include "app/devices/text_to_speech.h"
#include "app/devices/tru_pulse.h"
#include "app/frame/app_settings.h"
#include "app/map/attribute_value.h"
#include "app/map/map_file.h"
#include "app/map/menu_attribute.h"
#include "app/map/vector_layer.h"
#include "app/receiver/gps_com.h"
#include "app/receiver/position/area_accumulator.h"
#include "app/receiver/position/distance_azimuth.h"
#include "app/receiver/position/gps_process.h"
#include "app/receiver/position/job_coord_system.h"
#include "app/receiver/position/log_state.h"
#include "app/receiver/position/magnetic_declination.h"
#include "platform/ui/document.h"

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <vector>

// Makes the framework's start-up New succeed without asking for a job; cleared by New and Open.
extern int FirstNewDocument;
// The job system is geographic / metres per linear unit of the job system.
extern unsigned char JobIsGeographic;
extern double JobUnitMetres;

// Rotates an earth-centred difference (metres) into east, north and up at a latitude and longitude
// in degrees.
void EcefToLocalDelta(double dX, double dY, double dZ, double latitude, double longitude, double& east, double& north,
                      double& up);

// The background map's file.
extern const wchar_t* const BackgroundMapPath;

class RasterLayer;
class SearchResult;
class CFeaturePropertyDlg;

// The point to navigate to for feature `feature` of `storage` seen from (x, y): a point itself, the
// vertex of a line or area nearest to (x, y); false for any other kind.
bool GetFeatureTargetPoint(VectorStorage& storage, int feature, double x, double y, MapPoint& point);
// The first vertex of `line` nearest to (x, y) in the plane; false for a line without points.
bool FindNearestVertex(Line& line, double x, double y, MapPoint& point);

class CKVBDoc : public ui::Document {
public:
    // Job kinds by the job file's extension.
    enum JobKind { kNoJob = 0, kSurveyJob = 1, kMapJob = 2, kDxfJob = 3, kAxfJob = 4, kSurveyShapeJob = 5 };
    // The command that answers a background layer in another coordinate system than the job's.
    static constexpr int kBackgroundMismatchCommand = 1280;

    CKVBDoc();
    ~CKVBDoc() override;

    // New job: asks for the file and its type, creates it; true also when the user cancels.
    bool OnNewDocument() override;
    // Opens a job (asking for the file without a path); false only when that choice is cancelled.
    bool OnOpenDocument(const std::wstring& path) override;

    // Makes the job map of `path` and its coordinate system or layers; 1, or 0 (the job map is then
    // an empty map file).
    int CreateJob(const std::wstring& path, int typeIndex);
    // The job factory: a new map of the class the extension names (lower-cased), or null.
    static std::unique_ptr<Map> CreateJobMap(const std::wstring& path, int typeIndex);
    static int JobKindFromPath(const std::wstring& path);
    // Stores the lines left in ".log" recovery files of the job's layers, slot 0 and then slot 1.
    void RecoverLoggedFeatures() { RecoverLoggedFeatures(*jobMap_); }
    // The same for the layers of any map; a file goes only once its line was stored.
    static void RecoverLoggedFeatures(Map& map);
    // Posts the mismatch command when a background layer has another system than the job, then
    // gives every background layer the job's WKT.
    void CheckBackgroundCoordinateSystems();
    // Every vector layer of the job and background maps looks its symbol up again by name.
    void RefreshLayerSymbols();
    // Opens the reference-point calibration of an image in the job's system.
    void CalibrateImage(RasterLayer* layer);
    // The settings rule of survey shapefile jobs.
    void AdjustSettingsForJob();

    Map& GetJobMap() { return *jobMap_; }
    MapFile& GetBackgroundMap() { return backgroundMap_; }
    int GetJobKind() const { return jobKind_; }
    FileMenuAttribute& FeatureCodes() { return featureCodes_; }
    // The values of the next feature: slot 0 the point name, slot 1 the description.
    AttributeValue* CurrentValues() { return currentValues_; }

    // The current position from the position processor: job x, y (and z with its record) under
    // its position lock; each returns whether the position is valid.
    bool GetCurrentPositionXY(double& x, double& y);
    bool GetCurrentFix(double& x, double& y, double& z, GpsPositionRecord& record);
    bool GetCurrentPosition(double& x, double& y, double& z);
    bool IsPositionValid() const;
    // Whether the last epoch passed the quality filter and was processed.
    bool GetPositionFilterFlag() const;
    void ClearSelection();
    // The features that matched the last search (made on first use).
    SearchResult& GetSearchResult();

    // The feature form of the selected feature, its values written back and its photos stamped;
    // 0 when nothing is selected, 1 otherwise.
    int ShowSelectedFeatureProperties();
    // Stamps the photo named by each picture field of `values` with `point` (job coordinates) in
    // WGS 84 and the current course as image direction; "Cannot save GPS data to image file." for
    // each photo that fails.
    void GeotagFeaturePhotos(VectorLayer* layer, const AttributeValue* values, const MapPoint& point);
    // The feature form of the line or area being logged in the current slot (editable, one form
    // kept per line so its filled fields stay filled, its values becoming the feature's), else
    // that of the selected feature.
    void ShowFeatureProperties();

    // "Stop logging?" when a slot holds a feature, logging or paused; false when the user keeps
    // logging.
    bool ConfirmStopLogging();
    // Ends logging in the current slot / in `slot` and stores its line or area. A line the storage
    // refuses stays in the slot, paused, with its recovery file written, so that Stop can be tried
    // again; a stored line's recovery file goes.
    void StopLogging() { StopLogging(currentSlot); }
    void StopLogging(int slot);
    // Gives the job map the job system's WKT and refreshes JobIsGeographic and JobUnitMetres.
    void ApplyJobCoordinateSystem();

    GpsCom* Receiver() const { return receiver_.get(); }
    // Binds a driver while the position thread is stopped (start-up binds before it opens).
    void SetReceiver(std::unique_ptr<GpsCom> driver);
    // Swaps the receiver driver while the program runs: the position thread stops, the old driver
    // is closed and deleted, `driver` is bound and opened on `port` behind the wait form, and the
    // thread starts again (also when it was not running). The view's tick waits meanwhile. False
    // when the new driver did not open: it stays the driver, and the thread publishes nothing.
    bool ReplaceReceiver(std::unique_ptr<GpsCom> driver, const std::wstring& port);
    GPSProcess& Process() { return process_; }
    // The logging state of slot 0 or 1; armed and disarmed under the transformation lock.
    LogState& LoggingState(int slot) { return logStates_[slot]; }
    JobCoordSystem& CoordSystem() { return jobSystem_; }
    DistanceAzimuth& Target() { return distanceAzimuth_; }

    // The job document's message-box step for a closed device; here for start-up.
    TruPulse& RangeFinder() { return truPulse_; }
    MarkerLocator& Marker() { return markerLocator_; }
    CLocatorRD8000& CableLocator1() { return rd8000_; }
    CLocatorVLocPro& CableLocator2() { return vlocPro_; }
    ECompass& Compass() { return compass_; }

    // Lengths and areas in the user's display units (display_units.h), by the settings.
    double DistUnitsToMetres(double value) const;
    double MetresToDistUnits(double metres) const;
    double LongDistUnitsToMetres(double value) const;
    double MetresToLongDistUnits(double metres) const;
    double MetresToAreaUnits(double squareMetres) const;

    int ready = 1;    // cleared while a modal step runs; the view's tick waits for it
    int jobReady = 0; // a job with a valid coordinate system is open
    int currentSlot = 0;

    // Command state: the selection, navigation, and per logging slot the layer and the line being
    // logged (owned) with the line offset.
    VectorLayer* selectedLayer = nullptr;
    int selectedLayerIndex = 0;
    int selectedFeature = -1;
    // The selection lies in the background map / is no survey point of the job (shapefile jobs and
    // background features); set with the selection.
    int selectionFromBackground = 0;
    int selectionNotOfJob = 0;
    int navigating = 0;
    // The point navigated to or staked out (job coordinates); stakeout is running.
    MapPoint navigationTarget{};
    int stakeoutActive = 0;
    // The staked point's name (slot 0 of its values).
    std::wstring targetName;
    // RTK initialisation: monitored until a fix after an unfixed one; a known-point occupation is
    // open; the initialisation point is to be stored when it completes; when a bar one began.
    bool initialisationMonitoring = false;
    bool initialisationSeenUnfixed = false;
    bool initialisationOccupationOpen = false;
    bool initialisationPointPending = false;
    long long initialisationStartTime = 0;
    // The target in earth-centred coordinates (metres) for a geographic job; 0 otherwise.
    double targetEcef[3] = {0, 0, 0};
    // Target minus the position (x, y, z in job coordinates; longitude, latitude, height for a
    // geographic job) in east, north and up, in the display distance unit.
    void GetStakeoutDeviation(double x, double y, double z, double& east, double& north, double& up);
    bool IsBackgroundBusy() { return backgroundMap_.IsBusy() == 1; }
    // The logging slot whose line a tap selected; -1 for none.
    int selectedLoggingSlot = -1;

    // Selects the feature under a screen point of the view: the job map first, then the
    // background map (view transform of the last drawing).
    void HitTest(const gdi::Point& screen);
    // The view's per-tick work, in the order the tick calls it (kvb_doc_tick.cpp): a new locator
    // reading becomes a point, a fix change is spoken, the status alerts come once per change of
    // their conditions, and an RTK initialisation ends at a fix after an unfixed one.
    void ProcessLocatorRecords();
    void AnnounceFixChange();
    void CheckStatusAlerts();
    void CheckPointLimit();
    // "Cannot save data." once when the point trajectory's store fails.
    void CheckTrajectoryStore();
    void CheckRawDataAlert();
    void CheckAntennaAlerts();
    void CheckLossOfLock();
    void CheckInitialisationEnd();
    // Spoken guidance, paced by one call counter (kvb_doc_speech.cpp): offsets target minus
    // position in the display unit; distance in metres and turn in degrees (-180 to 180).
    void SpeakStakeoutOffsets(double east, double north, bool headingUp);
    void SpeakNavigation(double distance, double turn);
    TextToSpeech& Voice() { return *voice_; }
    void SetVoice(std::unique_ptr<TextToSpeech> voice) { voice_ = std::move(voice); }
    // Clears the processor's recording-failure flag and re-arms the raw-data alert.
    void ResetRawDataAlert();
    struct LoggingSlot {
        VectorLayer* layer = nullptr;
        std::unique_ptr<Line> line;
        double offsetDistance = 0;
        int offsetSide = 0;
    };
    LoggingSlot slots[GPSProcess::kLoggingSlots];
    double pointOffsetDistance = 0;
    double pointOffsetBearing = 0;

    // Logging (kvb_doc_logging.cpp): the Log, Stop and Pause commands with their menu states.
    void OnLog();
    void OnUpdateLog(ui::CommandState& state);
    void OnUpdateStop(ui::CommandState& state);
    void OnPause();
    void OnUpdatePause(ui::CommandState& state);
    // The tolerance and accuracy questions for the current position / a given one; false when the
    // user declined.
    bool CheckTolerances();
    bool CheckTolerancesAt(double x, double y, double z, const GpsPositionRecord& record);
    // Refreshes the time fields of a new feature's values and empties its picture and sound fields.
    void PrepareFeatureValues(VectorLayer* layer, AttributeValue* values, int geometryKind);
    // The logging sheet: 0 when confirmed and applied, -1 when cancelled or the antenna was refused.
    int ShowLoggingSheet();
    // Stores a point or starts a line, an area or a point trajectory in vector layer `layerIndex`.
    int LogFeature(int layerIndex);
    // The automatic fields of a feature from a fix and the current slot's lengths and area.
    void FillAutoAttributes(VectorLayer* layer, int geometryKind, AttributeValue* values,
                            const GpsPositionRecord& record);
    // The same from a feature's GPS data and the lengths and area of logging slot `slotIndex`.
    void FillAutoAttributes(VectorLayer* layer, int geometryKind, AttributeValue* values, const GpsData& data,
                            int slotIndex);
    // "T12 E1.250 S0.034 Cut 0.105": the target's name and its deviation from the position.
    std::wstring FormatStakeoutNote(double x, double y, double z);
    // The receiver's model number as it identified itself; 0 without a receiver.
    int ReceiverModel() const;
    // Runs receiver commands behind the wait form; false (nothing run) without a receiver.
    bool WithReceiver(const std::function<void(GpsCom&)>& work);
    // The settings: the application's, or the document's own where there is no application.
    AppSettings& Settings();
    // RTK initialisation (kvb_doc_initialise.cpp) and the receiver's initial position.
    void OnInitOnTheFly();
    void OnInitStatically();
    void OnInitFromBar();
    // Status... and the satellite tracking dialog.
    void OnStatus();
    void OnGpsStatus();
    void OnInitFromKnownPoint();
    void OnInitFromKnownPoint2();
    void OnGpsInitPosition();
    // Stores the initialisation point at a position / at the current one, closing its occupation.
    void StoreInitialisationPoint(double x, double y, double z, const GpsPositionRecord& record);
    void StoreCurrentInitialisationPoint();

    // Find, Go To and Stakeout (kvb_doc_navigation.cpp).
    void OnFind();
    void OnGoTo();
    void OnStakeout();
    void OnUpdateFind(ui::CommandState& state);
    void OnUpdateGoTo(ui::CommandState& state);
    void OnUpdateStakeout(ui::CommandState& state);
    // The index of `layer` among the job map's vector layers; -1 when it is not one of them.
    int IndexOfVectorLayer(const MapLayer* layer);
    // Go To's last picked layer, and whether its last target was a feature.
    MapLayer* lastGoToLayer = nullptr;
    bool lastTargetWasFeature = false;

    // Adding layers (kvb_doc_layers.cpp): the layers page's Add for the background map or by job
    // kind; a new job layer from the layer property sheet; a new or existing layer file. The
    // added layer, or null when cancelled or refused (the maps are then as they were).
    MapLayer* AddLayer(bool background, const std::wstring& mapPath);
    VectorLayer* AddNewJobLayer();
    MapLayer* AddLayerFromFile(bool background, const std::wstring& mapPath);

    // Import and Export (kvb_doc_exchange.cpp): points of vector layer 0 to and from delimited
    // text, and the job copied into a DXF file (Export offers text for CSV survey jobs only).
    void OnImport();
    void OnExport();
    void ExportText(const std::wstring& path, Map& job);
    // Writes the DXF file through the export map; "Export failed" and no file unless every layer
    // and feature was copied.
    void ExportDxf(const std::wstring& path, Map& job);
    // The DXF map an export writes into, and the copy of every feature and its attributes into the
    // layer at the same position; both come with the survey exchange. Without them there is no
    // export map and a DXF export fails.
    static std::function<std::unique_ptr<Map>(const std::wstring& path)> MakeDxfExportMap;
    static std::function<bool(Map& source, Map& target)> CopyJobFeatures;

    // The Calibration command (kvb_doc_calibration.cpp): the fitted system from the localisation
    // sheet becomes the job system, and the points of vector layer 0 that carry GPS data are
    // recomputed in it through a whole work job that replaces the job's files at once. A failure
    // leaves the job and its system as they were ("Cannot save data.").
    void OnCalibration();
    // Makes `fitted` the job system and recomputes the job's points in it; false when that failed
    // and `current` is the job system again.
    bool ApplyCalibration(const std::wstring& current, const std::wstring& fitted);

    // The job, layer and status commands (kvb_doc_job_commands.cpp) and the menu states of
    // Import, Export and Calibration.
    void OnLayers();
    void OnPoints();
    void OnJobProperties();
    void OnBackgroundCsMismatch();
    void OnUpdateJobReady(ui::CommandState& state);
    void OnUpdatePoints(ui::CommandState& state);
    void OnUpdateImport(ui::CommandState& state);
    void OnUpdateExport(ui::CommandState& state);
    void OnUpdateCalibration(ui::CommandState& state);

    // Makes `map` the job map, of job kind `kind`, ready to log into (tests bring maps of their own).
    void SetJobMap(std::unique_ptr<Map> map, int kind);

private:
    void RefreshJobGlobals();
    // What a job held goes before the next is made or opened: the job-ready flag, navigation and
    // stakeout, the selection and the values of the next feature ("0001" its name).
    void LeaveJob();
    // Replaces the job map (an empty map file for null) with idle slots, under the transformation
    // lock; the slots' layers belonged to the old map.
    void ReplaceJobMap(std::unique_ptr<Map> map);
    // Sets the job system from a WKT under the transformation lock.
    bool SetJobSystem(const std::wstring& wkt, bool prjLoading);
    // The name of the last feature of the job's first layer advanced, for the next point.
    void TakeNextPointName();
    // The base open step: false (with the framework's file-error message) when the file cannot be read.
    bool CanReadFile(const std::wstring& path);

    int jobKind_ = kMapJob;
    std::unique_ptr<Map> jobMap_;
    MapFile backgroundMap_;
    std::unique_ptr<GpsCom> receiver_;
    JobCoordSystem jobSystem_;
    LogState logStates_[GPSProcess::kLoggingSlots];
    DistanceAzimuth distanceAzimuth_;
    AreaAccumulator areas_[GPSProcess::kLoggingSlots];
    MarkerLocator markerLocator_;
    CLocatorRD8000 rd8000_;
    CLocatorVLocPro vlocPro_;
    TruPulse truPulse_;
    ECompass compass_;
    MagneticDeclination magnetic_;
    FileMenuAttribute featureCodes_{L"\\My Documents\\FeatureCodes", L""};
    AttributeValues currentValues_{};
    AppSettings ownSettings_;
    // The alerts' flags: each set before its message shows, so a nested tick shows nothing again.
    bool pointLimitBusy_ = false;
    bool antennaConnectedShown_ = true;
    bool noAntennaShown_ = false;
    bool antennaShortedShown_ = false;
    bool lossOfLockShown_ = true;
    bool locatorBusy_ = false;
    // Paths of locator layers that could not be made, told once each.
    std::set<std::wstring> locatorFailuresTold_;
    int lastAnnouncedFix_ = 0;
    int guidanceCounter_ = 0;
    AttributeValues knownPointValues_{};
    LocatorData markerRecord_, cableRecord_, vlocRecord_;
    std::unique_ptr<TextToSpeech> voice_ = std::make_unique<TextToSpeech>();
    // Raw data: the alert was shown for the present recording failure. Re-armed also by the
    // receiver configuration on the wait form's worker.
    std::atomic<bool> rawDataAlertShown_{false};
    // The stop-and-go area of a slot got its closing vertex from a Stop that could not store it.
    bool areaClosed_[GPSProcess::kLoggingSlots] = {false, false};
    // The layer's recovery file of `slot` (without ".log").
    static std::wstring RecoveryName(VectorLayer& layer, int slot);
    static std::vector<int> FieldTypes(VectorStorage& storage);
    // Keeps the values the line of a slot will be stored with beside its recovery file.
    void SaveSlotValues(int slotIndex);
    // Starts raw-data recording for the first occupation of a post-processing survey.
    void StartRawRecording();
    // Takes an averaged fix for `seconds` through the averaging form; false when it cannot run.
    void AverageFix(int seconds, const std::wstring& title, double& x, double& y, double& z, GpsPositionRecord& record,
                    int& remaining);
    void AddStopAndGoPoint(VectorLayer* layer, LoggingSlot& slot);
    // Appends a vertex the document measured to the line of a slot and to the slot's sizes.
    void AddSlotVertex(int slotIndex, const MapPoint& vertex);
    // "Cannot save data." was shown for the point trajectory now running.
    bool trajectoryAlertShown_ = false;
    void AddStaticPoint(VectorLayer* layer, LoggingSlot& slot);
    // Stores a logged point with the current values. A refusal that names a field says which and
    // what it takes, and the feature form opens on the values so that the user sets it; again until
    // the point is stored or the form is cancelled. False when it was not stored.
    bool StoreLoggedPoint(VectorLayer* layer, const MapPoint& point, GpsData& data);
    void StartContinuous(VectorLayer* layer, int slotIndex);
    void FillGpsData(GpsData& data, const GpsPositionRecord& record, int occupationSeconds);
    void RegisterLoggingCommands();
    // The fix status of the current position; 0 while the position is not valid.
    int CurrentFixStatus();
    void RegisterInitialisationCommands();
    void RegisterNavigationCommands();
    void RegisterStatusCommands();
    void RegisterJobCommands();
    void RegisterExchangeCommands();
    // The job system's WKT and the unfitted base of it for the calibration sheet; false unless the
    // job system is compound.
    bool CalibrationWkts(std::wstring& current, std::wstring& base);
    // Writes the work job: the job's points, recomputed, under the work name; false at the first
    // point it could not store.
    bool WriteWorkJob(const std::wstring& jobFile, const std::wstring& workFile);
    bool RecomputeJobPoints();
    // The job's vector layers made again in the DXF map, their fields as text of the same width;
    // false at the first layer or field that failed. The features follow through CopyJobFeatures.
    bool MakeDxfLayersOf(Map& job, Map& dxf);
    // The coordinate-system dialog on the job system; on OK the job map takes it.
    bool AskJobCoordinateSystem(int distUnits);
    // Takes a layer that was just added out of `map` again and deletes it.
    void DropAddedLayer(Map& map, MapLayer* layer);
    // Closes an open known-point occupation and stores a pending initialisation point.
    void CloseInitialisationOccupation();
    void InitialiseRealTime(int dynamics);
    // Stores an initialisation point in vector layer 0 and advances the point name.
    void StoreInitialisationFeature(double x, double y, double z, const GpsData& data);
    // The point list: a point of the job; false unless a readable point feature was chosen.
    bool ChooseKnownPoint(MapPoint& point, int& layerIndex, int& feature, bool mappingMenu);
    bool JobToWgs84(const MapPoint& point, double& latitude, double& longitude, double& height);
    // The search result of Find; owned here.
    std::unique_ptr<SearchResult> searchResult_;
    // The feature form of the line being logged, and that line.
    std::unique_ptr<CFeaturePropertyDlg> loggingForm_;
    const Line* loggingFormLine_ = nullptr;
    // Last: stopped first when the document goes, before the driver, the slots' lines and the job
    // map that its thread uses.
    GPSProcess process_;
};
