// The program's persistent user settings, members of the application object and read directly
// by every subsystem; saved to the registry section "Settings". Defaults are the values a missing
// registry value takes.
#pragma once

struct AppSettings {
    int SurveyMode = 1;              // 0 real-time, 1 post-processing
    int LogMode = 0;                 // line and area vertices: 0 by time, 1 by distance, 2 by hand
    int LogTimeInterval = 5;         // seconds between logged vertices
    int LogDistInterval = 5;         // distance between logged vertices, in the DistUnits unit
    bool StoreFixedOnly = false;     // point logging keeps RTK-fixed positions only (real-time mode)
    int DistUnits = 0;               // 0 metres, 1 international feet, 2 US survey feet
    bool RecRawData = false;         // the receiver records raw data
    int MaxPDOP = 100;               // PDOP limit handed to the position processor
    bool UseECompass = false;        // the heading comes from the e-compass
    bool RTCMCoordTransform = false; // positions arrive in the local system sent with the corrections
};
