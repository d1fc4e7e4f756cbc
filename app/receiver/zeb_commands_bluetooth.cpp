// The receiver's own Bluetooth radio (scan, device network, port assignment) and its antenna
// (height and method, constants, name, reduction, virtual antenna, external antenna state).
#include "app/receiver/zeb_command_text.h"
#include "app/receiver/zeb_gps_com.h"

#include "platform/text/code_page.h"

#include <algorithm>
#include <thread>

using zeb::CommandText;

bool ZebGpsCom::StartBluetoothScan() {
    // Covers the command and the wait for its report, so another sequence that takes this lock
    // cannot start in between.
    std::lock_guard lock(commandLock_);
    if (!SetCommand(CommandText("$PZEBS,BTH,SCN"), ReplyWait()))
        return false;
    // The report of the finished scan may come right behind the ACK; it still counts.
    return WaitUntil([this] { return reader_.Links().Received(LinkReply::Bth); }, Wait(20000));
}

// On success the caller owns the new array and must release it with delete[]. That also holds when
// nothing was found: count is then 0, but the pointer is not null. On failure both outputs keep
// their old values.
bool ZebGpsCom::GetBluetoothScanResults(BthDevice*& devices, int& count) {
    if (!AnyReply(CommandText("$PZEBQ,BTH,SCN"), ReplyWait()))
        return false;
    // The rest of the list follows the first answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(Wait(1500)));
    // Copied once after the pause, so the array size, its contents and count come from the same
    // list.
    const std::vector<BthDevice> found = reader_.Links().ScanResults();
    devices = new BthDevice[found.size()];
    std::copy(found.begin(), found.end(), devices);
    count = static_cast<int>(found.size());
    return true;
}

bool ZebGpsCom::QueryBluetoothState(BluetoothStatusReply& reply) {
    if (!LinkExchange(CommandText("$PZEBQ,BTH,STS"), LinkReply::Bth, Wait(30000)))
        return false;
    reply = reader_.Links().BluetoothStatus();
    return true;
}

bool ZebGpsCom::QueryBluetooth(std::wstring& setting) {
    if (!LinkExchange(CommandText("$PZEBQ,BTH"), LinkReply::Bth, ReplyWait()))
        return false;
    setting = text::AnsiToWide(reader_.Links().BluetoothSetting());
    return true;
}

bool ZebGpsCom::ClearBluetoothNetwork() {
    return SetCommand(CommandText("$PZEBS,BTH,NET,OFF"), Wait(15000));
}

bool ZebGpsCom::AddBluetoothNetwork(const std::wstring& address, int kind, const std::wstring& extra) {
    std::string a, x;
    std::wstring reason;
    // The check stops at the first refused text, so the reason names the address when both texts
    // are unacceptable.
    if (!zeb::CommandField(address, 128, L"The device address", a, reason) ||
        !zeb::CommandField(extra, 128, L"The device text", x, reason))
        return Refuse(reason);
    ClearCommandError();
    // Kind 2 is sent as C and every other value as H.
    const char* letter = kind == 2 ? "C" : "H";
    // An empty extra text drops its comma too, so the command ends after the letter.
    const std::string command = x.empty() ? CommandText("$PZEBS,BTH,NET,ADD,%s,%s", a.c_str(), letter)
                                          : CommandText("$PZEBS,BTH,NET,ADD,%s,%s,%s", a.c_str(), letter, x.c_str());
    std::lock_guard lock(commandLock_);
    if (!SetCommand(command, ReplyWait()))
        return false;
    // The ACK alone is not success: the method returns true only once a Bth report has been
    // received within the wait.
    return WaitUntil([this] { return reader_.Links().Received(LinkReply::Bth); }, Wait(30000));
}

bool ZebGpsCom::SetBluetoothPort(const std::wstring& value) {
    std::string v;
    std::wstring reason;
    if (!zeb::CommandField(value, 11, L"The Bluetooth port", v, reason))
        return Refuse(reason);
    ClearCommandError();
    std::lock_guard lock(commandLock_);
    if (!SetCommand(CommandText("$PZEBS,BTH,PRT,%s", v.c_str()), ReplyWait()))
        return false;
    // Sent only after the port assignment succeeded. The comparison is exact and case-sensitive:
    // "NONE" switches port C off, while any other accepted text, "none" or an empty one included,
    // switches it on.
    return SetCommand(CommandText(value == L"NONE" ? "$PZEBS,PRT,C,,OFF" : "$PZEBS,PRT,C,,ON"), ReplyWait());
}

bool ZebGpsCom::QueryAntennaHeight(double& height, int& method) {
    if (!Exchange(CommandText("$PZEBQ,ANH"), ReplyKind::Anh, ReplyWait()))
        return false;
    const AntennaHeightReply reply = reader_.AntennaHeight();
    height = reply.height;
    method = reply.method;
    return true;
}

bool ZebGpsCom::SetAntennaHeight(double height, int method) {
    if (method != 0 && method != 1)
        return false; // only vertical and slant heights have a letter
    // Method 0 is sent as V and 1 as S. Example: 1.8 with method 1 gives "$PZEBS,ANH,1.800000,S".
    return SetCommand(CommandText("$PZEBS,ANH,%f,%s", height, method == 0 ? "V" : "S"), ReplyWait());
}

bool ZebGpsCom::SetAntenna(double height, double radius, double verticalOffset) {
    // The height has three decimals, the other two values four: 2, 0.1 and 0.05 give
    // "$PZEBS,ANT,2.000,0.1000,0.0500".
    return SetCommand(CommandText("$PZEBS,ANT,%.3lf,%.4lf,%.4lf", height, radius, verticalOffset), ReplyWait());
}

bool ZebGpsCom::QueryAntennaReduction(int& reduction) {
    if (!Exchange(CommandText("$PZEBQ,ANR"), ReplyKind::Anr, ReplyWait()))
        return false;
    reduction = reader_.AntennaReduction();
    return true;
}

bool ZebGpsCom::SetAntennaReduction(int reduction) {
    // Only 0 and 2 have words of their own; every other value means ON.
    const char* word = reduction == 0 ? "OFF" : reduction == 2 ? "ARP" : "ON";
    return SetCommand(CommandText("$PZEBS,ANR,%s", word), ReplyWait());
}

bool ZebGpsCom::SetAntennaName(const std::wstring& name) {
    std::string field;
    std::wstring reason;
    if (!zeb::CommandField(name, 31, L"The antenna name", field, reason))
        return Refuse(reason);
    ClearCommandError();
    return SetCommand(CommandText("$PZEBS,ANP,OWN,%s", field.c_str()), ReplyWait());
}

bool ZebGpsCom::QueryAntennaName(std::wstring& name) {
    if (!Exchange(CommandText("$PZEBQ,ANP,OWN"), ReplyKind::Anp, ReplyWait()))
        return false;
    name = text::AnsiToWide(reader_.AntennaName());
    return true;
}

bool ZebGpsCom::SetVirtualAntenna(bool on) {
    return SetCommand(CommandText(on ? "$PZEBS,ANP,OUT,ADVNULLANTENNA" : "$PZEBS,ANP,OUT,OFF"), ReplyWait());
}

// This method and the two below send no command. They read the status that reader_ holds at the
// moment of the call, so two calls in a row can see different states.
bool ZebGpsCom::HasAntennaStatus() {
    return reader_.AntennaStatus().known != 0;
}

bool ZebGpsCom::IsExternalAntennaConnected() {
    return reader_.AntennaStatus().connected != 0;
}

bool ZebGpsCom::IsExternalAntennaShorted() {
    return reader_.AntennaStatus().shorted != 0;
}
