// The receiver's GNSS engine: constellations, signal configuration and the operating modes built
// on them, elevation mask, dynamics, local coordinates, initialisation, reset, power; and the
// sentences a user types.
#include "app/receiver/zeb_command_text.h"
#include "app/receiver/zeb_gps_com.h"

#include "platform/text/code_page.h"

using zeb::CommandText;

namespace {

const char* const kConfigurations[] = {"SSL", "DSL", "TSL", "DSE"};
enum Configuration { kSsl = 0, kDsl = 1, kTsl = 2, kDse = 3 };

const char* OnOff(bool on) {
    return on ? "ON" : "OFF";
}

// The user's sentence with CR LF must fit the command buffer of 1024 bytes with its terminator.
constexpr std::size_t kUserCommandMax = 1021;

} // namespace

bool ZebGpsCom::SetGps(bool on) {
    return SetCommand(CommandText("$PZEBS,GPS,%s", OnOff(on)), ReplyWait());
}

bool ZebGpsCom::SetGlonass(bool on) {
    return SetCommand(CommandText("$PZEBS,GLO,%s", OnOff(on)), ReplyWait());
}

bool ZebGpsCom::SetSbas(bool on) {
    return SetCommand(CommandText("$PZEBS,SBA,%s", OnOff(on)), ReplyWait());
}

bool ZebGpsCom::SetQzss(bool on) {
    return SetCommand(CommandText("$PZEBS,QZS,%s", OnOff(on)), ReplyWait());
}

bool ZebGpsCom::QueryGps(uint8_t& on) {
    if (!Exchange(CommandText("$PZEBQ,GPS"), ReplyKind::Gps, ReplyWait()))
        return false;
    on = reader_.GpsOn();
    return true;
}

bool ZebGpsCom::QueryGlonass(uint8_t& on) {
    if (!Exchange(CommandText("$PZEBQ,GLO"), ReplyKind::Glo, ReplyWait()))
        return false;
    on = reader_.GlonassOn();
    return true;
}

bool ZebGpsCom::QuerySbas(uint8_t& on) {
    if (!Exchange(CommandText("$PZEBQ,SBA"), ReplyKind::Sba, ReplyWait()))
        return false;
    on = reader_.SbasOn();
    return true;
}

bool ZebGpsCom::QueryQzss(uint8_t& on) {
    if (!AnyReply(CommandText("$PZEBQ,QZS"), ReplyWait()))
        return false;
    on = reader_.QzssOn();
    return true;
}

bool ZebGpsCom::SetConfiguration(int index) {
    if (index < 0 || index > 3)
        return false; // no configuration of that code
    return SetCommand(CommandText("$PZEBS,CFG,%s", kConfigurations[index]), ReplyWait());
}

bool ZebGpsCom::QueryConfiguration(int& index) {
    if (!Exchange(CommandText("$PZEBQ,CFG"), ReplyKind::Cfg, ReplyWait()))
        return false;
    index = reader_.Configuration();
    return true;
}

bool ZebGpsCom::GetOperatingMode(int& mode, int query) {
    (void)query; // the three queries are always sent
    std::lock_guard lock(commandLock_);
    int configuration = 0;
    uint8_t gps = 0, glonass = 0;
    const bool c = QueryConfiguration(configuration);
    const bool g = QueryGps(gps);
    const bool l = QueryGlonass(glonass);
    if (!c || !g || !l)
        return false;
    if (configuration == kSsl && gps && !glonass)
        mode = 0;
    else if (configuration == kDsl && gps)
        mode = 1;
    else if (configuration == kSsl && gps && glonass)
        mode = 2;
    else if (configuration == kDse && gps && glonass)
        mode = 3;
    else if (configuration == kSsl && !gps && glonass)
        mode = 4;
    else if (configuration == kDse && !gps && glonass)
        mode = 5;
    else
        mode = 6;
    return true;
}

bool ZebGpsCom::SetOperatingMode(int mode) {
    static const int kModeConfiguration[] = {kSsl, kDsl, kSsl, kDse, kSsl, kDse};
    std::lock_guard lock(commandLock_);
    const bool gpsOn = SetGps(true);
    if (mode >= 0 && mode <= 3) {
        if (!SetConfiguration(kModeConfiguration[mode]))
            return false;
        const bool glonass = SetGlonass(mode >= 2);
        return gpsOn && glonass;
    }
    if (mode == 4 || mode == 5) {
        // GLONASS goes on before GPS goes off, so the receiver always tracks something.
        return SetConfiguration(kModeConfiguration[mode]) && SetGlonass(true) && SetGps(false);
    }
    return false;
}

bool ZebGpsCom::SetElevationMask(int degrees) {
    return SetCommand(CommandText("$PZEBS,PEM,%d", degrees), ReplyWait());
}

bool ZebGpsCom::QueryElevationMask(int& degrees) {
    if (!Exchange(CommandText("$PZEBQ,PEM"), ReplyKind::Pem, ReplyWait()))
        return false;
    degrees = reader_.ElevationMask();
    return true;
}

bool ZebGpsCom::SetDynamics(int dynamics) {
    return SetCommand(CommandText("$PZEBS,DYN,%d", dynamics), ReplyWait());
}

bool ZebGpsCom::SetLocalCoordSystem(bool on) {
    return SetCommand(CommandText("$PZEBS,LCS,%s", OnOff(on)), ReplyWait());
}

bool ZebGpsCom::Initialize(int mode) {
    return SetCommand(CommandText("$PZEBS,INI,%d", mode), Wait(25000));
}

bool ZebGpsCom::Reset() {
    return SetCommand(CommandText("$PZEBS,RST"), ReplyWait());
}

bool ZebGpsCom::PowerOff() {
    return SetCommand(CommandText("$PZEBS,PWR,OFF"), ReplyWait());
}

int ZebGpsCom::SendUserCommand(const std::string& command) {
    // The user's own sentence goes out as typed; only what would end it early or add another
    // command to it is refused.
    if (command.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
        Refuse(L"The command cannot contain a line break or a NUL character.");
        return 0;
    }
    if (command.size() > kUserCommandMax) {
        Refuse(L"The command is longer than 1021 characters.");
        return 0;
    }
    ClearCommandError();
    std::lock_guard lock(commandLock_);
    reader_.BeginCommand();
    // A FAIL left by an earlier exchange would read as this command's refusal.
    reader_.ClearFlag(ReplyKind::Fail);
    WriteString(command + "\r\n");
    if (!reader_.Started() || !reader_.WaitReply(Wait(45000)))
        return 2;
    if (reader_.Received(ReplyKind::Nak) || reader_.Received(ReplyKind::Fail))
        return 0;
    if (reader_.Received(ReplyKind::Ok) || reader_.Received(ReplyKind::Ack))
        return 1;
    return 2;
}
