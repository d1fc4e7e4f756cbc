// The one interface through which the program talks to a GNSS receiver. Operations keep their
// fixed order; each has a default (0, 1 or nothing) that a driver lacking the feature inherits,
// so any operation may be called on any driver. Results: true/1 for success, false/0 for failure
// or an unsupported operation. Text in is wide and becomes ANSI in commands; text out is wide.
// Calling order: create (closed), SetReceiverKind, Open, any calls from any thread, Close, destroy.
#pragma once

#include "app/receiver/gps_records.h"

#include <cstdint>
#include <string>

// These types are used here only through pointers and references, so declarations are enough. Code
// that reads a reply or deletes the scan array needs the full definition.
struct BthDevice;
struct BluetoothStatusReply;
struct RadioReply;
class NtripStationList;

// The trailing numbers are positions in the fixed order. A driver's override has to match the
// signature exactly: a different one merely hides the operation, and calls through GpsCom still
// reach the default. Apart from GetSpeed, the defaults write to none of their output arguments, so
// a caller must check the result before reading them.
class GpsCom {
public:
    // Virtual, so that deleting a driver through a GpsCom pointer runs the driver's own
    // destructor. This one closes nothing, which is why Close comes first in the calling order.
    virtual ~GpsCom() = default;                                                              // 0
    // False can also mean that another thread called AbandonOpen, not only that the port could not
    // be opened.
    virtual bool Open(const std::wstring& portName) { (void)portName; return false; }         // 1
    // An int, unlike Open: the default 0 reads as failure or unsupported, not as a success code.
    virtual int Close() { return 0; }                                                         // 2
    // Gets no port name, so an override has only what the driver itself kept from Open.
    virtual bool Reopen() { return false; }                                                   // 3
    // True when an epoch was published within 1500 ms.
    virtual bool WaitForEpoch() { return false; }                                             // 4
    // GetSpeed is built on this call, so a driver that overrides only this one gets a working
    // GetSpeed as well.
    virtual bool GetPosition(GpsPositionRecord& position) { (void)position; return false; }   // 5
    // The number of records in use.
    virtual int GetSatellites(GpsSatelliteTable& table) { (void)table; return 0; }            // 6
    // After false the id still holds the caller's old text, so an empty or unchanged string is no
    // sign of the outcome.
    virtual bool QueryStationId(std::wstring& id) { (void)id; return false; }                 // 7
    virtual bool SetStationId(const std::wstring& id) { (void)id; return false; }             // 8
    virtual bool QueryBasePosition(double& lat, double& lon, double& height)                  // 9
    { (void)lat; (void)lon; (void)height; return false; }
    // Latitude comes first, while Converter gives longitude as its first output. A position from
    // ToWgs therefore goes in as yOut, xOut, zOut; the compiler cannot catch a swap, as all three
    // are doubles.
    virtual bool SetBasePosition(double lat, double lon, double height, int referencePoint)   // 10
    { (void)lat; (void)lon; (void)height; (void)referencePoint; return false; }
    // The length of the epoch's velocity vector; false when no position can be copied.
    virtual bool GetSpeed(float& speed);                                                      // 11
    virtual bool SetMemory(int memory) { (void)memory; return false; }                        // 12
    virtual bool QueryMemory(int& memory) { (void)memory; return false; }                     // 13
    virtual bool SetRecording(bool on) { (void)on; return false; }                            // 14
    // Independent of GetCurrentFileName below: a driver that overrides one still inherits false
    // from the other.
    virtual bool QueryCurrentFile(std::wstring& name) { (void)name; return false; }           // 15
    virtual bool QueryNrcFile(std::wstring& name) { (void)name; return false; }               // 16
    virtual bool QueryFilePath(std::wstring& path) { (void)path; return false; }              // 17
    virtual bool GetCurrentFileName(std::wstring& name) { (void)name; return false; }         // 18
    virtual bool GetNrcFileName(std::wstring& name) { (void)name; return false; }             // 19
    // Has no result, and the default leaves the text alone. Pass an empty string to be able to
    // tell whether a path was filled in.
    virtual void GetFilePath(std::wstring& path) { (void)path; }                              // 20
    virtual bool SetFilePath(const std::wstring& path) { (void)path; return false; }          // 21
    // Two separate answers: the result says whether the query worked, and the argument holds the
    // state. True with 0 means switched off; false says nothing about the switch. The other
    // uint8_t queries follow the same pattern.
    virtual bool QueryNrc(uint8_t& on) { (void)on; return false; }                            // 22
    virtual bool GetStatusFlag23() { return false; }                                          // 23
    // The default false reads as "not stopped", so on a driver without this feature it does not
    // prove that a recording runs.
    virtual bool IsRecordingStopped() { return false; }                                       // 24
    virtual void ClearRecordingFlag() {}                                                      // 25
    virtual bool QueryOccupation(OccupationReply& reply) { (void)reply; return false; }       // 26
    // Takes fractions of a second, so 0.2 arrives as 0.2.
    virtual bool SetRecordingInterval(double seconds) { (void)seconds; return false; }        // 27
    virtual bool QueryRecordingInterval(double& seconds) { (void)seconds; return false; }     // 28
    // Without an output argument, the result is all a caller learns; QueryAtl2 passes out three
    // values.
    virtual bool QueryAtl() { return false; }                                                 // 29
    virtual bool SetAtl(bool on) { (void)on; return false; }                                  // 30
    virtual bool ResetObi() { return false; }                                                 // 31
    virtual bool SetObiOutput(bool on) { (void)on; return false; }                            // 32
    virtual bool GetObiStatus(float& value, int& count) { (void)value; (void)count; return false; } // 33
    // Holds its place so that the operations after it keep their positions.
    virtual int Reserved34() { return 0; }                                                    // 34
    virtual bool SetPortMode(int port, int mode) { (void)port; (void)mode; return false; }    // 35
    // The flow switch can be set here, but QueryPortSettings returns only the baud code, so a
    // caller that wants to restore it later has to remember it.
    virtual bool SetPortSettings(int port, int baudCode, int flowSwitch)                      // 36
    { (void)port; (void)baudCode; (void)flowSwitch; return false; }
    virtual bool QueryPortSettings(int port, int& baudCode) { (void)port; (void)baudCode; return false; } // 37
    // The port is an output here, whereas QueryPortSettings takes it as an input.
    virtual bool QueryPort(int& port, int& baudCode) { (void)port; (void)baudCode; return false; } // 38
    // Two port and format pairs, in the order in which QueryBaseOutput returns them, so values
    // read there can be passed back unchanged.
    virtual bool SetBaseOutput4(int port1, int format1, int port2, int format2)               // 39
    { (void)port1; (void)format1; (void)port2; (void)format2; return false; }
    // Port first, then format. SetBaseOutput further down takes the same two ints the other way
    // round, and a mix-up compiles without complaint.
    virtual bool SetBaseOutput2(int port, int format) { (void)port; (void)format; return false; } // 40
    virtual bool QueryBaseOutput(int& port1, int& format1, int& port2, int& format2)          // 41
    { (void)port1; (void)format1; (void)port2; (void)format2; return false; }
    virtual bool QueryBaseOutputShort(int& port, int& format) { (void)port; (void)format; return false; } // 42
    // The port comes first and the switch third, but SetNmeaPositionOnly takes the switch before
    // the port. All of these are ints, so the order needs care at each call.
    virtual bool SetNmeaMessage(int port, int message, int on, float period)                  // 43
    { (void)port; (void)message; (void)on; (void)period; return false; }
    virtual bool SetBrd(bool on) { (void)on; return false; }                                  // 44
    virtual bool PowerOff() { return false; }                                                 // 45
    virtual bool SetSbas(bool on) { (void)on; return false; }                                 // 46
    virtual bool SetQzss(bool on) { (void)on; return false; }                                 // 47
    virtual bool QuerySbas(uint8_t& on) { (void)on; return false; }                           // 48
    virtual bool QueryQzss(uint8_t& on) { (void)on; return false; }                           // 49
    virtual bool SetGlonass(bool on) { (void)on; return false; }                              // 50
    virtual bool QueryGlonass(uint8_t& on) { (void)on; return false; }                        // 51
    // No operation of this interface reads this switch back.
    virtual bool SetLocalCoordSystem(bool on) { (void)on; return false; }                     // 52
    virtual bool SetGps(bool on) { (void)on; return false; }                                  // 53
    virtual bool QueryGps(uint8_t& on) { (void)on; return false; }                            // 54
    virtual bool QueryBrd(uint8_t& on) { (void)on; return false; }                            // 55
    virtual bool GetReceiverState56(int& state) { (void)state; return false; }                // 56
    // The answer is the result itself; the default says no to whatever mode is asked about.
    virtual bool CheckMode57(int mode) { (void)mode; return false; }                          // 57
    virtual bool ClearBluetoothNetwork() { return false; }                                    // 58
    virtual bool AddBluetoothNetwork(const std::wstring& address, int kind, const std::wstring& extra) // 59
    { (void)address; (void)kind; (void)extra; return false; }
    virtual bool SetConfiguration(int index) { (void)index; return false; }                   // 60
    virtual bool QueryConfiguration(int& index) { (void)index; return false; }                // 61
    virtual bool SetNrc(bool on) { (void)on; return false; }                                  // 62
    virtual bool SetNrcFile(const std::wstring& name) { (void)name; return false; }           // 63
    // Only the mode is an output; the second argument is passed by value and steers the call.
    virtual bool GetOperatingMode(int& mode, int query) { (void)mode; (void)query; return false; } // 64
    virtual bool SetOperatingMode(int mode) { (void)mode; return false; }                     // 65
    virtual bool QueryElevationMask(int& degrees) { (void)degrees; return false; }            // 66
    // Whole degrees: a caller's 12.5 is converted to 12 before the driver sees it.
    virtual bool SetElevationMask(int degrees) { (void)degrees; return false; }               // 67
    virtual int Reserved68() { return 0; }                                                    // 68
    virtual int Reserved69() { return 0; }                                                    // 69
    virtual bool QueryAtl2(int& on, int& value, int& rFlag) { (void)on; (void)value; (void)rFlag; return false; } // 70
    virtual int Reserved71() { return 0; }                                                    // 71
    // Seconds of the last WTI sentence; 0 before the first.
    virtual int GetTimeRemaining() { return 0; }                                              // 72
    // True here does not mean that a time is known yet, since GetTimeRemaining stays 0 until the
    // first WTI sentence.
    virtual bool EnableWtiOutput() { return false; }                                          // 73
    virtual bool QueryVersion(std::wstring& gnss, std::wstring& system, std::wstring& receiver) // 74
    { (void)gnss; (void)system; (void)receiver; return false; }
    virtual bool QueryBluetooth(std::wstring& setting) { (void)setting; return false; }       // 75
    virtual bool SetBluetoothPort(const std::wstring& value) { (void)value; return false; }   // 76
    virtual bool ResetRtk() { return false; }                                                 // 77
    // Takes the same arguments in the same order as SetBasePosition but is a separate operation:
    // overriding one does not provide the other.
    virtual bool SetKnownPoint(double lat, double lon, double height, int referencePoint)     // 78
    { (void)lat; (void)lon; (void)height; (void)referencePoint; return false; }
    virtual bool SetArrayLength(double metres) { (void)metres; return false; }                // 79
    virtual bool SetArrayMode(bool on) { (void)on; return false; }                            // 80
    virtual bool SetDynamics(int dynamics) { (void)dynamics; return false; }                  // 81
    // The name comes before the description. Both are wide strings, so swapped arguments still
    // compile.
    virtual bool StartOccupation0(int kind, const std::wstring& name, const std::wstring& description) // 82
    { (void)kind; (void)name; (void)description; return false; }
    virtual bool StartOccupation1Ex() { return false; }                                       // 83
    virtual bool StartOccupation1(int kind, const std::wstring& name, const std::wstring& description) // 84
    { (void)kind; (void)name; (void)description; return false; }
    // The interval is an int, while SetRtcmOutput takes a float period: 0.5 passed here becomes 0.
    virtual bool SetRtcmType(int type, int interval) { (void)type; (void)interval; return false; } // 85
    virtual bool SetRtcmOutput(int port, int message, float period)                           // 86
    { (void)port; (void)message; (void)period; return false; }
    virtual bool SetOrbaType(int scenario, int a, int b) { (void)scenario; (void)a; (void)b; return false; } // 87
    // The port precedes the scenario here, while SetOrbaType starts with the scenario.
    virtual bool SetOrbaOutput(int port, int scenario, float period, int attribute)           // 88
    { (void)port; (void)scenario; (void)period; (void)attribute; return false; }
    // As with the RTCM pair, the interval is a whole number here and the period of SetCmrOutput
    // may have a fraction.
    virtual bool SetCmrType(int message, int interval) { (void)message; (void)interval; return false; } // 89
    virtual bool SetCmrOutput(int port, int message, float period)                            // 90
    { (void)port; (void)message; (void)period; return false; }
    virtual bool SetBaseMessageTypes(int format) { (void)format; return false; }              // 91
    // Format first, then port, the reverse of SetBaseOutput2.
    virtual bool SetBaseOutput(int format, int port) { (void)format; (void)port; return false; } // 92
    // This and the two operations below default to false, so "not connected" or "not shorted"
    // tells something about the antenna only on a driver that overrides them.
    virtual bool HasAntennaStatus() { return false; }                                         // 93
    virtual bool IsExternalAntennaConnected() { return false; }                               // 94
    virtual bool IsExternalAntennaShorted() { return false; }                                 // 95
    virtual bool EnableA2dOutput() { return false; }                                          // 96
    // Height and method belong together and go back through SetAntennaHeight; SetAntenna takes a
    // radius and an offset and has no method.
    virtual bool QueryAntennaHeight(double& height, int& method) { (void)height; (void)method; return false; } // 97
    // Three doubles in a row, so the compiler does not notice a wrong order.
    virtual bool SetAntenna(double height, double radius, double verticalOffset)              // 98
    { (void)height; (void)radius; (void)verticalOffset; return false; }
    virtual bool SetAntennaHeight(double height, int method) { (void)height; (void)method; return false; } // 99
    virtual bool QueryAntennaReduction(int& reduction) { (void)reduction; return false; }     // 100
    virtual bool SetAntennaReduction(int reduction) { (void)reduction; return false; }        // 101
    // The text becomes ANSI in the command, so characters outside that code page do not survive.
    virtual bool SetAntennaName(const std::wstring& name) { (void)name; return false; }       // 102
    virtual bool QueryAntennaName(std::wstring& name) { (void)name; return false; }           // 103
    // The maker is a narrow string, an exception to the rule that text out is wide.
    virtual bool QueryReferenceReceiver(std::string& maker, uint8_t& flag) { (void)maker; (void)flag; return false; } // 104
    virtual bool SetReferenceReceiver(const std::string& maker, int flag) { (void)maker; (void)flag; return false; } // 105
    virtual bool SetVirtualAntenna(bool on) { (void)on; return false; }                       // 106
    virtual bool Reset() { return false; }                                                    // 107
    virtual bool Initialize(int mode) { (void)mode; return false; }                           // 108
    // Reports nothing, so a caller cannot tell from the call whether the driver did anything.
    virtual void SetupNmeaOutput(int port) { (void)port; }                                    // 109
    virtual bool SetRadioOn() { return false; }                                               // 110
    // False does not mean that the radio is still on, since a driver without this operation gives
    // the same answer.
    virtual bool SetRadioOff() { return false; }                                              // 111
    virtual bool SetModemAutoDial() { return false; }                                         // 112
    virtual int Reserved113() { return 0; }                                                   // 113
    // The model is the output; the second argument is an input, as in GetOperatingMode.
    virtual bool QueryReceiverId(int& model, int ask) { (void)model; (void)ask; return false; } // 114
    virtual bool InitModem() { return false; }                                                // 115
    virtual bool ModemOn() { return false; }                                                  // 116
    virtual bool ModemOff() { return false; }                                                 // 117
    virtual bool SetModemCsd() { return false; }                                              // 118
    virtual bool SetModemGprs(int protocol) { (void)protocol; return false; }                 // 119
    // Only starts the scan; the devices are fetched separately with GetBluetoothScanResults. The
    // caller's pointer should start as null, because the default of that call leaves it untouched
    // and delete[] on a stray pointer is undefined.
    virtual bool StartBluetoothScan() { return false; }                                       // 120
    // The array is allocated by the driver and freed by the caller with delete[].
    virtual bool GetBluetoothScanResults(BthDevice*& devices, int& count) { (void)devices; (void)count; return false; } // 121
    virtual bool QueryBluetoothState(BluetoothStatusReply& reply) { (void)reply; return false; } // 122
    // The Ex suffix does not pair the calls: mode and submode are read here and written by
    // SetRtkModeEx, while QueryRtkModeEx and SetRtkMode handle the mode alone.
    virtual bool QueryRtkMode(int& mode, int& submode) { (void)mode; (void)submode; return false; } // 123
    virtual bool QueryRtkModeEx(int& mode) { (void)mode; return false; }                      // 124
    virtual bool SetRtkModeEx(int mode, int submode) { (void)mode; (void)submode; return false; } // 125
    virtual bool SetRtkMode(int mode) { (void)mode; return false; }                           // 126
    // The model is a number here and in SetRadioType; the two operations after that take it as
    // narrow text and have no port argument.
    virtual bool QueryRadioType(int port, int& model) { (void)port; (void)model; return false; } // 127
    virtual bool SetRadioType(int port, int model) { (void)port; (void)model; return false; } // 128
    virtual bool SetRadioTypeD(const std::string& model) { (void)model; return false; }       // 129
    virtual bool SetRadioTypeA(const std::string& model) { (void)model; return false; }       // 130
    // Two blocks of 1024 bytes each.
    virtual bool QueryRadioChannels(int port, int& count, char* table1, char* table2)         // 131
    { (void)port; (void)count; (void)table1; (void)table2; return false; }
    // Returns a count only, while QueryRadioChannels also takes the two blocks for the tables.
    virtual bool QueryRadioChannelTable(int port, int& count) { (void)port; (void)count; return false; } // 132
    virtual bool QueryRadioParameters(int port, RadioReply& reply) { (void)port; (void)reply; return false; } // 133
    // Nine values in order: model, power state, air speed, channel, power level, protocol,
    // power mode, bandwidth and the last setting of the reply.
    virtual bool QueryRadioParametersEx(int port, int (&values)[9]) { (void)port; (void)values; return false; } // 134
    virtual int Reserved135() { return 0; }                                                   // 135
    // The arguments do not line up with the nine values of QueryRadioParametersEx. The model is
    // values[0], but air speed, channel, power level, protocol and power mode are values[2] to
    // values[6], because values[1] is the power state; neither that nor the bandwidth in values[7]
    // has an argument here.
    virtual bool SetRadioParameters(int port, int model, int airSpeed, int channel, int powerLevel, // 136
                                    int protocol, int powerMode, int fec, int scrambler)
    {
        (void)port; (void)model; (void)airSpeed; (void)channel; (void)powerLevel;
        (void)protocol; (void)powerMode; (void)fec; (void)scrambler;
        return false;
    }
    // Host, port, login, password is also the order of SetDirectIpLogin and of the NTRIP pair, so
    // settings read can be written back in the same order.
    virtual bool QueryDirectIp(std::wstring& host, int& port, std::wstring& login, std::wstring& password) // 137
    { (void)host; (void)port; (void)login; (void)password; return false; }
    virtual bool QueryDirectIpShort(std::wstring& host, int& port) { (void)host; (void)port; return false; } // 138
    virtual bool SetDirectIpLogin(const std::wstring& host, int port, const std::wstring& login, // 139
                                  const std::wstring& password)
    { (void)host; (void)port; (void)login; (void)password; return false; }
    virtual bool SetDirectIp(const std::wstring& host, int port) { (void)host; (void)port; return false; } // 140
    virtual bool DirectIpOff() { return false; }                                              // 141
    // The names cross over: this call returns the state, while QueryModemState returns the gprs
    // value and QueryModemSignal returns both, gprs first.
    virtual bool QueryModem(int& state) { (void)state; return false; }                        // 142
    virtual bool QueryModemState(int& gprs) { (void)gprs; return false; }                     // 143
    virtual bool QueryModemSignal(int& gprs, int& state) { (void)gprs; (void)state; return false; } // 144
    virtual bool QueryModemSettings(std::wstring& pin, std::wstring& phone) { (void)pin; (void)phone; return false; } // 145
    virtual bool SetModemGsm(const std::wstring& pin, const std::wstring& phone) { (void)pin; (void)phone; return false; } // 146
    // Four wide strings in a row, in the order SetModemGprsAccess takes them; a swap of login and
    // password compiles.
    virtual bool QueryModemGprs(std::wstring& pin, std::wstring& apn, std::wstring& login, std::wstring& password) // 147
    { (void)pin; (void)apn; (void)login; (void)password; return false; }
    virtual bool SetModemGprsAccess(const std::wstring& pin, const std::wstring& apn, const std::wstring& login, // 148
                                    const std::wstring& password)
    { (void)pin; (void)apn; (void)login; (void)password; return false; }
    virtual bool QueryNtrip(std::wstring& host, int& port, std::wstring& login, std::wstring& password) // 149
    { (void)host; (void)port; (void)login; (void)password; return false; }
    // QueryNtrip does not return the type, so a caller that saves and restores the settings has to
    // keep it separately.
    virtual bool SetNtrip(const std::wstring& host, int port, const std::wstring& login, const std::wstring& password, // 150
                          int type)
    { (void)host; (void)port; (void)login; (void)password; (void)type; return false; }
    // 0 refused, 1 accepted, 2 no answer.
    virtual int SendUserCommand(const std::string& command) { (void)command; return 0; }      // 151
    virtual bool SetModemKvn(bool on) { (void)on; return false; }                             // 152
    // The default does not set bytesRead to 0, so the count is meaningful only after true.
    virtual bool ReadBytes(void* buffer, uint32_t count, uint32_t& bytesRead, uint32_t timeoutMs) // 153
    { (void)buffer; (void)count; (void)bytesRead; (void)timeoutMs; return false; }
    // After false from the default the list still holds the stations it had before the call, not
    // an empty table.
    virtual bool LoadNtripTable(NtripStationList& list) { (void)list; return false; }         // 154
    virtual bool QueryMountPoint(std::wstring& mountPoint) { (void)mountPoint; return false; } // 155
    virtual bool SetMountPoint(const std::wstring& mountPoint) { (void)mountPoint; return false; } // 156
    virtual bool MountPointOff() { return false; }                                            // 157
    virtual bool QueryNmeaOutput(int port, NmeaOutputReply& reply) { (void)port; (void)reply; return false; } // 158
    virtual bool SetRover() { return false; }                                                 // 159
    virtual bool Supports160() { return false; }                                              // 160
    virtual bool DifferentialOutputOff() { return false; }                                    // 161
    virtual bool BaseOutputOff() { return false; }                                            // 162
    // Switch first, then port, the opposite of SetNmeaMessage.
    virtual bool SetNmeaPositionOnly(int on, int port) { (void)on; (void)port; return false; } // 163
    // Epochs per second.
    virtual int GetNmeaRate() { return 1; }                                                   // 164
    // A whole number of epochs per second, so slower rates cannot be expressed: 0.5 becomes 0. A
    // driver that overrides neither call refuses here and goes on reporting 1.
    virtual bool SetNmeaRate(int rate) { (void)rate; return false; }                          // 165
    virtual bool IsReaderRunning() { return false; }                                          // 166
    // This and SetReceiverKind have no default, so a driver class has to implement both before it
    // can be created.
    virtual int GetReceiverKind() = 0;                                                        // 167
    // Belongs before Open in the calling order.
    virtual void SetReceiverKind(int kind) = 0;                                               // 168
    virtual bool SetOption169(bool flag) { (void)flag; return false; }                        // 169
    // Writes an ANSI command that carries its own CR LF.
    virtual bool WriteString(const std::string& command) { (void)command; return false; }    // 170
    // Agrees with the default Open, which never succeeds.
    virtual bool IsOpen() { return false; }                                                   // 171

    // Ends an Open running on another thread (the program ending while the receiver connects): its
    // waits give up within about a second and it returns false. Until the next Open, exchanges fail
    // at once. Any thread may call it.
    virtual void AbandonOpen() {}
};
