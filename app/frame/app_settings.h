// The program's persistent user settings, members of the application object and read directly
// by every subsystem; saved to the registry section "Settings". Defaults are the values a missing
// registry value takes. Lengths are in metres unless the comment names the distance unit
// (DistUnits); intervals are seconds. The four secrets are stored protected (settings_store.h).
#pragma once

#include <string>

struct AppSettings {
    int SurveyType = 0;        // 0 static, 1 stop-and-go kinematic, 2 continuous kinematic
    int SurveyMode = 1;        // 0 real-time, 1 post-processing
    double AntennaHeight = 0;  // rover antenna height, in the DistUnits unit
    bool AntennaSlant = false; // the rover height was measured on the slant
    double AntennaRadius = 0;  // rover antenna radius
    double AntennaVerticalOffset = 0;
    std::wstring AntennaName; // empty: asked of the receiver
    int TimeOnPoint = 5;      // seconds of averaging of a stop-and-go point
    int BarInitTime = 60;     // seconds of the From Bar initialisation; read, never written
    int AveragingTime = 10;   // seconds of averaging (static occupation, position averaging)
    int LogMode = 0;          // line and area vertices: 0 by time, 1 by distance, 2 by hand
    int LogTimeInterval = 5;  // seconds between logged vertices
    int LogDistInterval = 5;  // distance between logged vertices, in the DistUnits unit
    int VertexMode = 0;
    int VertexAveragingTime = 10; // seconds of averaging of an averaged vertex
    bool LogWithOffset = false;
    bool StoreFixedOnly = false; // point logging keeps RTK-fixed positions only (real-time mode)
    int DistUnits = 0;           // 0 metres, 1 international feet, 2 US survey feet
    int AreaUnits = 0;           // square metres, square kilometres, hectares, acres
    int AngleFormat = 1;         // 1 degrees, minutes and seconds; 0 decimal degrees
    bool UseSBAS = true;
    bool RecRawData = false; // the receiver records raw data
    int RecGpx = 0;          // GPX track writing; not persistent
    int RawDataStorage = 0;
    int BaseRawDataStorage = 0;
    int UserStatus = 0;                     // 1: restricted user (layer changes need the password)
    std::wstring PasswordLayerModification; // secret
    int MaxPDOP = 100;                      // PDOP limit handed to the position processor
    int MapOrientation = 0;                 // 0 north up, other course up
    bool UseECompass = false;               // the heading comes from the e-compass
    std::wstring TruPulseDevicePort;        // empty: device not used
    std::wstring MarkerLocatorDevicePort;
    int MarkerLocatorDeviceBaudRateIndex = 0;
    std::wstring RD8000LocatorDevicePort;
    int RD8000LocatorDeviceBaudRateIndex = 0;
    std::wstring VLocProLocatorDevicePort;
    int VLocProLocatorDeviceBaudRateIndex = 0;
    int ConfigType = 1;         // 1 rover, 0 base
    bool IsExternalGps = false; // the rover is an external receiver
    std::wstring LastUsedExternalRoverComPort;
    std::wstring LastUsedExternalBaseComPort;
    std::wstring LastUsedBaseBluetoothAddress;
    std::wstring LastUsedRoverBluetoothAddress;
    bool IsUsedRoverBluetoothAddress = false;
    bool IsUsedBaseBluetoothAddress = false;
    bool IsExternalGpsBase = false; // the base is an external receiver
    std::wstring BaseSiteId;
    double BaseLat = 999999.0; // degrees; 999999 until set
    double BaseLon = 999999.0;
    double BaseAlt = 999999.0;    // ellipsoidal height
    double BaseAntennaHeight = 0; // in the DistUnits unit
    bool BaseAntennaSlant = false;
    double BaseAntennaRadius = 0;
    double BaseAntennaVerticalOffset = 0;
    std::wstring BaseAntennaName;
    bool VirtualAntenna = false;
    int BaseDataLink = 0;    // 0 UHF radio, 1 GSM, 2 network, 3 other device, 4 Bluetooth long range
    int NetworkProtocol = 0; // 0 direct IP, 1 NTRIP
    std::wstring GsmPinCode; // secret
    std::wstring GprsAccessPoint;
    std::wstring GprsUser;
    std::wstring GprsPassword; // secret
    std::wstring NtripAddress;
    int NtripPort = 0;
    std::wstring NtripUser;
    std::wstring NtripPassword;  // secret
    std::wstring NtripMountPoit; // the registry name is spelled so
    std::wstring IpAddress;
    int IpPort = 0;
    int BaseFormat = 0; // correction format index 0 to 8
    int BaseStationId = 0;
    float RawDataIntervalExtended = 1.0f;
    float BaseRawDataIntervalExtended = 1.0f;
    bool ConnectNtrip = false;
    bool ConnectIp = false;
    bool DialGsm = false;
    std::wstring ExternalPort; // "COM5" the serial port, other texts a Bluetooth port
    int ExtendedGpsStatus = 1; // two-line status panel; not persistent
    int ShowAltitude = 1;      // two-line position panel; not persistent
    double StakeoutHRMS = 0.06;
    double StakeoutVRMS = 0.12;
    double StakeoutTolerance = 0.1;
    bool EnableVoiceGuidance = false;
    bool UseLargeKeyboard = true;
    bool RTCMCoordTransform = false; // positions arrive in the local system sent with the corrections
    std::wstring ListBluetoothDevices;
    std::wstring ListBluetoothLongRangeDevices;
    std::wstring LastUsedBluetoothLongRangeName;
};
