/*
 * Turns the settings into one straight run of receiver commands. The model is read first because
 * it decides which commands the later steps use; the data link is then corrected for it, the base
 * or rover branch runs, and raw recording comes last. FormatOf translates the base format once,
 * and the message type and output commands share that result. Check gathers refusals in Messages
 * without stopping the run, while calls made outside it mostly go unreported. Steps also rewrite
 * settings such as BaseDataLink, BaseFormat and RecRawData that later steps read, so their order
 * matters.
 */
#include "app/frame/configure_receiver.h"

#include "app/frame/kvb_doc.h"
#include "app/frame/resource_ids.h"
#include "platform/text/format.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {

// Compared exactly. An antenna with this name takes the plain height command even when measured on
// the slant, and its name is not sent to the receiver.
constexpr const wchar_t* kOwnAntenna = L"Veltra G1/G2";

// Output types of the per-port correction output.
enum OutputType { RT2 = 1, RT3 = 2, CMR = 3, CMP = 4, OBX = 5 };

// One base format as the receiver commands need it: formatIndex goes to SetBaseMessageTypes or
// SetBaseOutput, outputType to SetBaseOutput2.
struct CorrectionFormat {
    int formatIndex;
    int outputType;
};

// The position in the table is the BaseFormat setting, so entries must not be reordered. Formats 3
// and 4 share index 7 and differ only in output type, CMP against CMR.
CorrectionFormat FormatOf(int baseFormat) {
    static const CorrectionFormat table[] = {{2, OBX}, {1, OBX}, {0, OBX}, {7, CMP}, {7, CMR},
                                             {5, RT2}, {6, RT2}, {4, RT3}, {3, RT3}};
    // A setting outside 0 to 8, such as -1 or 9, gives the same pair as format 7.
    return baseFormat >= 0 && baseFormat <= 8 ? table[baseFormat] : CorrectionFormat{4, RT3};
}

struct AntennaValues {
    bool slant;
    // Points into the settings, because antennaStep writes the name the receiver reports back
    // through it.
    std::wstring* name;
    double height; // in the distance unit
    double radius;
    double verticalOffset;
};

} // namespace

ReceiverSetup::ReceiverSetup(const AppSettings& settings, int radioType)
    : AppSettings(settings), RadioType(radioType) {}

// Repeats are kept: a refused reduction and a refused height both add IDS_ANTENNA_HEIGHT_FAILED.
void ReceiverSetup::Check(bool ok, int messageId) {
    if (!ok)
        Messages.push_back(messageId);
}

// The receiver is asked only while RadioType is 10. If the query fails it stays 10, the port is 0,
// and a later call asks again.
int ReceiverSetup::GetBaseRadioPort(GpsCom& gps) {
    if (RadioType == 10) {
        int type = 0;
        if (gps.QueryRadioType(3, type))
            RadioType = type;
    }
    return RadioType == 3 ? 3 : 0;
}

void ReceiverSetup::Run(GpsCom& gps, CKVBDoc* doc) {
    int model = 0;
    // An unanswered query counts as model 0, which takes the path of the older commands.
    if (!gps.QueryReceiverId(model, 0))
        model = 0;
    const bool newModel = model == 9 || model == 10;

    // Links the model lacks fall back to 0 before anything reads BaseDataLink, so the switch below
    // never sees link 1 or 2 on model 10, nor link 4 on an older model.
    if (model == 10 && (BaseDataLink == 1 || BaseDataLink == 2))
        BaseDataLink = 0;
    if (!newModel && BaseDataLink == 4)
        BaseDataLink = 0;

    int port = 0, baud = 0;
    gps.QueryPort(port, baud);
    Check(gps.SetAntennaReduction(1), IDS_ANTENNA_HEIGHT_FAILED);

    auto linksOff = [&] {
        if (model == 10) {
            gps.ClearBluetoothNetwork();
            gps.DifferentialOutputOff();
        } else {
            gps.Reserved113();
            gps.DirectIpOff();
            gps.MountPointOff();
            gps.BaseOutputOff();
        }
    };
    // Shared by base and rover. Only the height is converted to metres; the radius and vertical
    // offset are passed as they are, the offset with its sign turned.
    auto antennaStep = [&](const AntennaValues& a) {
        const double metres = doc->DistUnitsToMetres(a.height);
        if (a.slant && *a.name != kOwnAntenna && !newModel)
            Check(gps.SetAntenna(metres, a.radius, -a.verticalOffset), IDS_ANTENNA_HEIGHT_FAILED);
        else
            Check(gps.SetAntennaHeight(metres, a.slant ? 1 : 0), IDS_ANTENNA_HEIGHT_FAILED);
        // An empty name is filled from the receiver, cut to 99 characters, and stays empty if the
        // query fails. A name already set is never overwritten.
        if (a.name->empty()) {
            std::wstring name;
            if (gps.QueryAntennaName(name))
                *a.name = name.substr(0, 99);
        } else if (*a.name != kOwnAntenna && !newModel) {
            Check(gps.SetAntennaName(*a.name), IDS_ANTENNA_TYPE_FAILED);
        }
    };

    if (ConfigType == 0) {
        antennaStep(
            {BaseAntennaSlant, &BaseAntennaName, BaseAntennaHeight, BaseAntennaRadius, BaseAntennaVerticalOffset});
        // A base in a non-zero SurveyMode sends no corrections: its links go off and it gets the
        // same mode arguments as a rover, 1 instead of the 0 used below.
        if (SurveyMode != 0) {
            linksOff();
            if (model == 10)
                gps.SetRtkMode(1);
            else
                gps.SetRtkModeEx(1, 0);
        } else {
            gps.SetVirtualAntenna(VirtualAntenna);
            // Must come before FormatOf: on an older model format 8 becomes 7, so format index 4
            // is sent in place of 3, both with type RT3.
            if (!newModel && BaseFormat == 8)
                BaseFormat = 7;
            const CorrectionFormat format = FormatOf(BaseFormat);
            Check(gps.SetStationId(text::Format(L"%d", BaseStationId)), IDS_STATION_ID_FAILED);
            // Waits for a fix with up to five tries and four pauses, two seconds of sleep at most.
            // The first fix decides; without one the position goes out unchecked and no message is
            // noted.
            for (int attempt = 0; attempt < 5; ++attempt) {
                GpsPositionRecord fix{};
                if (gps.GetPosition(fix) && fix.fixStatus != 0) {
                    DistanceAzimuth check;
                    check.SetOrigin(BaseLat, BaseLon);
                    check.Update(fix.latitude, fix.longitude);
                    double azimuth = 0, distance = 0;
                    check.Get(azimuth, distance);
                    // The negated comparisons also catch a NaN, which would pass a plain "greater
                    // than" test. A distance of exactly 100 and a height difference of exactly 200
                    // are still accepted. The message does not stop the position from being sent.
                    if (!(distance <= 100.0) || !(std::fabs(BaseAlt - fix.ellipsoidHeight) <= 200.0))
                        Messages.push_back(IDS_BASE_TOO_FAR);
                    break;
                }
                if (attempt < 4)
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            Check(gps.SetBasePosition(BaseLat, BaseLon, BaseAlt, newModel ? 3 : 0), IDS_BASE_POSITION_FAILED);
            // Newer models get the format index together with the port, in SetBaseOutput.
            if (!newModel)
                Check(gps.SetBaseMessageTypes(format.formatIndex), IDS_BASE_FORMAT_FAILED);

            auto output = [&](int outputPort) {
                if (!newModel) {
                    Check(gps.SetBaseOutput2(outputPort, format.outputType), IDS_DATA_LINK_FAILED);
                    Check(gps.SetRtkModeEx(0, 0), IDS_GNSS_BASE_FAILED);
                } else {
                    Check(gps.SetBaseOutput(format.formatIndex, outputPort), IDS_BASE_FORMAT_FAILED);
                    Check(gps.SetRtkMode(0), IDS_GNSS_BASE_FAILED);
                }
            };
            // Used by both network protocols after SetModemGprs. The access data is sent only for
            // an external receiver with an access point set, and ahead of InitModem; the modem is
            // initialised either way.
            auto accessStep = [&] {
                if (IsExternalGpsBase && !GprsAccessPoint.empty())
                    gps.SetModemGprsAccess(GsmPinCode, GprsAccessPoint, GprsUser, GprsPassword);
                gps.InitModem();
                Check(gps.SetBaseOutput2(4, format.outputType), IDS_DATA_LINK_FAILED);
                Check(gps.SetRtkModeEx(0, 0), IDS_GNSS_BASE_FAILED);
            };
            switch (BaseDataLink) {
            case 0:
                linksOff();
                output(newModel ? GetBaseRadioPort(gps) : (IsExternalGpsBase ? 0 : 1));
                break;
            case 1:
                gps.DirectIpOff();
                gps.MountPointOff();
                Check(gps.SetModemCsd(), IDS_GSM_FAILED);
                gps.InitModem();
                Check(gps.SetBaseOutput2(4, format.outputType), IDS_DATA_LINK_FAILED);
                Check(gps.SetRtkModeEx(0, 0), IDS_GNSS_BASE_FAILED);
                break;
            case 2:
                gps.Reserved113();
                // Each protocol first switches off the other's connection. Any value besides 0 and
                // 1 sends nothing more.
                if (NetworkProtocol == 1) {
                    gps.DirectIpOff();
                    Check(gps.SetModemGprs(0), IDS_MODEM_PROTOCOL_FAILED);
                    accessStep();
                    Check(gps.SetNtrip(NtripAddress, NtripPort, NtripUser, NtripPassword, 1), IDS_NTRIP_FAILED);
                    Check(gps.SetMountPoint(NtripMountPoit), IDS_NETWORK_FAILED);
                } else if (NetworkProtocol == 0) {
                    gps.MountPointOff();
                    Check(gps.SetModemGprs(0), IDS_MODEM_PROTOCOL_FAILED);
                    accessStep();
                    // With no address the direct connection is left unset, and no message is
                    // noted.
                    if (!IpAddress.empty())
                        Check(gps.SetDirectIp(IpAddress, IpPort), IDS_NETWORK_FAILED);
                }
                break;
            case 3: {
                linksOff();
                int outputPort = IsExternalGpsBase ? 0 : 1;
                // The default is written into the settings, so it returns to the application with
                // them. On older models any other port name is set as the Bluetooth port and moves
                // the output to port 2.
                if (ExternalPort.empty())
                    ExternalPort = L"COM5";
                if (ExternalPort != L"COM5" && !newModel) {
                    Check(gps.SetBluetoothPort(ExternalPort), IDS_BLUETOOTH_PORT_FAILED);
                    outputPort = 2;
                }
                output(outputPort);
                break;
            }
            case 4:
                if (newModel) {
                    gps.ClearBluetoothNetwork();
                    gps.DifferentialOutputOff();
                    Check(gps.SetBaseOutput(format.formatIndex, 7), IDS_BASE_FORMAT_FAILED);
                    Check(gps.SetRtkMode(0), IDS_GNSS_BASE_FAILED);
                }
                break;
            default:
                break;
            }
        }
        if (!IsExternalGpsBase)
            gps.EnableA2dOutput();
    } else {
        if (SurveyMode == 1)
            linksOff();
        if (model == 10)
            gps.SetRtkMode(1);
        else
            gps.SetRtkModeEx(1, 0);
        antennaStep({AntennaSlant, &AntennaName, AntennaHeight, AntennaRadius, AntennaVerticalOffset});
        if (!IsExternalGps) {
            gps.SetObiOutput(true);
            gps.EnableWtiOutput();
            gps.EnableA2dOutput();
        }
        gps.SetLocalCoordSystem(RTCMCoordTransform);
        {
            GPSProcess::ThreadHandler& handler = doc->Process().Handler();
            // The same lock guards layer changes in DocumentLayersHost. The inner block releases
            // it before the antenna height is handed over.
            CriticalSection::Lock lock(handler.TransformationLock);
            doc->CoordSystem().SetReceiverLocal(RTCMCoordTransform);
        }
        doc->Process().Handler().SetAntennaHeight(doc->DistUnitsToMetres(AntennaHeight), AntennaSlant);
    }

    const bool base = ConfigType == 0;
    if (RecRawData) {
        Check(gps.SetRecordingInterval(base ? BaseRawDataIntervalExtended : RawDataIntervalExtended),
              IDS_RAW_INTERVAL_FAILED);
        Check(gps.SetMemory(base ? BaseRawDataStorage : RawDataStorage), IDS_RAW_STORAGE_FAILED);
        doc->ResetRawDataAlert();
    }
    if (base && !RecRawData)
        gps.StartOccupation1Ex();
    // Recording is also switched off through this call, and a refusal then is ignored. When
    // recording was wanted, clearing RecRawData makes the site step below skip itself.
    if (!gps.SetRecording(RecRawData) && RecRawData) {
        Messages.push_back(IDS_CANNOT_RECORD_RAW);
        RecRawData = false;
    }
    if (base && RecRawData)
        Check(gps.StartOccupation0(0, BaseSiteId, L""), IDS_SITE_ATTRIBUTES_FAILED);
    if (model != 10) {
        int modem = 0;
        if (gps.QueryModem(modem))
            gps.SetModemKvn(modem == 5);
    }
}
