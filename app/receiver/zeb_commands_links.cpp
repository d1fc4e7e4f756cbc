// The receiver's modem (CSD and GPRS), the direct IP server and the NTRIP caster. PINs, login names
// and passwords go to the receiver and nowhere else: nothing here writes them to a log.
#include "app/receiver/zeb_command_text.h"
#include "app/receiver/zeb_gps_com.h"

#include "app/config/ntrip_station.h"
#include "platform/text/code_page.h"

using zeb::CommandField;
using zeb::CommandText;

namespace {

// Shared bound for the network texts here: host addresses, access point name, login names,
// passwords and mount point. PIN and phone number have bounds of their own at their calls.
constexpr std::size_t kNetText = 35;

} // namespace

// True means only that the receiver acknowledged the command; the modem state is not read back
// here. The wait is scaled by Wait(): 20000 stays 20000 ms when replyWaitMs is 10000 and becomes
// 10000 ms when it is 5000.
bool ZebGpsCom::ModemOn() {
    return SetCommand(CommandText("$PZEBS,MDM,ON"), Wait(20000));
}

bool ZebGpsCom::ModemOff() {
    return SetCommand(CommandText("$PZEBS,MDM,OFF"), Wait(20000));
}

// Brings the modem from whatever state it reports to kInit, doing only the steps still needed. The
// lock is held over the whole sequence so that no other thread's command lands between the steps.
// The calls inside take commandLock_ again on the same thread, so it has to stay a recursive lock.
bool ZebGpsCom::InitModem() {
    std::lock_guard lock(commandLock_);
    int state = 0;
    if (!QueryModem(state))
        return false;
    if (state == ModemReply::kOff) {
        if (!ModemOn())
            return false;
        // The state is set by hand after the acknowledged ON, so that the next block runs the INI
        // step without another query.
        state = ModemReply::kOn;
    }
    if (state == ModemReply::kOn) {
        // INI is answered in two stages, an acknowledgement and then a result, so a plain
        // SetCommand would return before the outcome is known.
        if (!AcknowledgedResult(CommandText("$PZEBS,MDM,INI"), Wait(20000), Wait(20000)))
            return false;
    } else if (state != ModemReply::kInit) {
        // A modem already in kInit skips both steps and goes straight to the closing query; a
        // state other than off, on or init ends the sequence here.
        return false;
    }
    // The OK to INI is not taken as proof: the state is asked for again, and only kInit counts as
    // success.
    return QueryModem(state) && state == ModemReply::kInit;
}

bool ZebGpsCom::SetModemCsd() {
    return SetCommand(CommandText("$PZEBS,MDM,PAR,PTC,0"), ReplyWait());
}

// The protocol number goes into the IPT field, and values other than 0 and 1 are turned down
// before a command is sent.
bool ZebGpsCom::SetModemGprs(int protocol) {
    if (protocol != 0 && protocol != 1)
        return false; // no IP protocol of that number
    return SetCommand(CommandText("$PZEBS,MDM,PAR,PTC,1,IPT,%d", protocol), ReplyWait());
}

// An empty PIN drops the whole PIN field instead of sending it empty. With PIN 1234 and phone 555
// the command reads $PZEBS,MDM,PAR,PIN,1234,PTC,0,PHN,555; without the PIN it reads
// $PZEBS,MDM,PAR,PTC,0,PHN,555.
bool ZebGpsCom::SetModemGsm(const std::wstring& pin, const std::wstring& phone) {
    std::string p, n;
    std::wstring reason;
    // The checks stop at the first text that is refused, so the stored reason speaks of that one
    // and nothing is sent.
    if (!CommandField(pin, 9, L"The PIN", p, reason) || !CommandField(phone, 20, L"The phone number", n, reason))
        return Refuse(reason);
    // Cleared only once the texts have passed, so that a later failure on the line is not
    // explained by the reason of an older refusal.
    ClearCommandError();
    const std::string command = p.empty() ? CommandText("$PZEBS,MDM,PAR,PTC,0,PHN,%s", n.c_str())
                                          : CommandText("$PZEBS,MDM,PAR,PIN,%s,PTC,0,PHN,%s", p.c_str(), n.c_str());
    return SetCommand(command, ReplyWait());
}

// Works like SetModemGsm with PTC,1 in place of PTC,0: four texts are checked in order, and an
// empty PIN leaves its field out.
bool ZebGpsCom::SetModemGprsAccess(const std::wstring& pin, const std::wstring& apn, const std::wstring& login,
                                   const std::wstring& password) {
    std::string p, a, l, w;
    std::wstring reason;
    if (!CommandField(pin, 11, L"The PIN", p, reason) ||
        !CommandField(apn, kNetText, L"The access point name", a, reason) ||
        !CommandField(login, kNetText, L"The login name", l, reason) ||
        !CommandField(password, kNetText, L"The password", w, reason))
        return Refuse(reason);
    ClearCommandError();
    const std::string command =
        p.empty() ? CommandText("$PZEBS,MDM,PAR,PTC,1,APN,%s,LGN,%s,PWD,%s", a.c_str(), l.c_str(), w.c_str())
                  : CommandText("$PZEBS,MDM,PAR,PIN,%s,PTC,1,APN,%s,LGN,%s,PWD,%s", p.c_str(), a.c_str(), l.c_str(),
                                w.c_str());
    return SetCommand(command, ReplyWait());
}

bool ZebGpsCom::SetModemKvn(bool on) {
    return SetCommand(CommandText("$PZEBS,MDM,PAR,KVN,%s", on ? "Y" : "N"), ReplyWait());
}

bool ZebGpsCom::SetModemAutoDial() {
    // This is the model the reader already holds, so no query is sent; for the three models below,
    // the call fails without touching the line.
    const int model = reader_.ReceiverModel();
    if (model == 6 || model == 7 || model == 8)
        return false; // these receivers do not dial
    return SetCommand(CommandText("$PZEBS,MDM,DAL,1"), ReplyWait());
}

// Unlike the queries that go through Exchange, LinkExchange sends the question once and does not
// repeat it. On failure the output argument keeps its old value, which holds for the other link
// queries here too.
bool ZebGpsCom::QueryModem(int& state) {
    if (!LinkExchange(CommandText("$PZEBQ,MDM"), LinkReply::Mdm, ReplyWait()))
        return false;
    state = reader_.Links().Modem().state;
    return true;
}

bool ZebGpsCom::QueryModemState(int& gprs) {
    if (!LinkExchange(CommandText("$PZEBQ,MDM"), LinkReply::Mdm, ReplyWait()))
        return false;
    // The protocol is kept as a character, so it is compared with '1' and not with the number 1;
    // whatever else it holds is reported as 0.
    gprs = reader_.Links().Modem().protocol == '1' ? 1 : 0;
    return true;
}

bool ZebGpsCom::QueryModemSignal(int& gprs, int& state) {
    if (!LinkExchange(CommandText("$PZEBQ,MDM"), LinkReply::Mdm, ReplyWait()))
        return false;
    // Both values are taken from one local copy, so they belong to the same reading even if the
    // reader stores a new reply meanwhile.
    const ModemReply modem = reader_.Links().Modem();
    gprs = modem.protocol == '1' ? 1 : 0;
    state = modem.state;
    return true;
}

bool ZebGpsCom::QueryModemSettings(std::wstring& pin, std::wstring& phone) {
    if (!LinkExchange(CommandText("$PZEBQ,MDM"), LinkReply::Mdm, ReplyWait()))
        return false;
    const ModemReply modem = reader_.Links().Modem();
    pin = text::AnsiToWide(modem.pin);
    phone = text::AnsiToWide(modem.phoneNumber);
    return true;
}

bool ZebGpsCom::QueryModemGprs(std::wstring& pin, std::wstring& apn, std::wstring& login, std::wstring& password) {
    if (!LinkExchange(CommandText("$PZEBQ,MDM"), LinkReply::Mdm, ReplyWait()))
        return false;
    const ModemReply modem = reader_.Links().Modem();
    pin = text::AnsiToWide(modem.pin);
    apn = text::AnsiToWide(modem.accessPoint);
    login = text::AnsiToWide(modem.login);
    password = text::AnsiToWide(modem.password);
    return true;
}

bool ZebGpsCom::SetDirectIp(const std::wstring& host, int port) {
    std::string h;
    std::wstring reason;
    if (!CommandField(host, kNetText, L"The server address", h, reason))
        return Refuse(reason);
    ClearCommandError();
    // Wait(35000) gives this command more time than ReplyWait() would if that is the plain reply
    // wait; it is still scaled by the timings, to 7000 ms when replyWaitMs is 2000.
    return SetCommand(CommandText("$PZEBS,DIP,RIP,%s,PRT,%d", h.c_str(), port), Wait(35000));
}

bool ZebGpsCom::SetDirectIpLogin(const std::wstring& host, int port, const std::wstring& login,
                                 const std::wstring& password) {
    std::string h, l, w;
    std::wstring reason;
    if (!CommandField(host, kNetText, L"The server address", h, reason) ||
        !CommandField(login, kNetText, L"The login name", l, reason) ||
        !CommandField(password, kNetText, L"The password", w, reason))
        return Refuse(reason);
    ClearCommandError();
    return SetCommand(CommandText("$PZEBS,DIP,RIP,%s,PRT,%d,LGN,%s,PWD,%s", h.c_str(), port, l.c_str(), w.c_str()),
                      ReplyWait());
}

bool ZebGpsCom::DirectIpOff() {
    return SetCommand(CommandText("$PZEBS,DIP,OFF"), ReplyWait());
}

bool ZebGpsCom::QueryDirectIpShort(std::wstring& host, int& port) {
    if (!LinkExchange(CommandText("$PZEBQ,DIP"), LinkReply::Dip, ReplyWait()))
        return false;
    const DirectIpReply reply = reader_.Links().DirectIp();
    host = text::AnsiToWide(reply.address);
    port = reply.port;
    return true;
}

bool ZebGpsCom::QueryDirectIp(std::wstring& host, int& port, std::wstring& login, std::wstring& password) {
    if (!LinkExchange(CommandText("$PZEBQ,DIP"), LinkReply::Dip, ReplyWait()))
        return false;
    const DirectIpReply reply = reader_.Links().DirectIp();
    host = text::AnsiToWide(reply.address);
    port = reply.port;
    login = text::AnsiToWide(reply.login);
    password = text::AnsiToWide(reply.password);
    return true;
}

// Sets the caster's address and account in one command; the mount point is separate and goes
// through SetMountPoint. The type number is passed on unchanged in the TYP field.
bool ZebGpsCom::SetNtrip(const std::wstring& host, int port, const std::wstring& login, const std::wstring& password,
                         int type) {
    std::string h, l, w;
    std::wstring reason;
    if (!CommandField(host, kNetText, L"The caster address", h, reason) ||
        !CommandField(login, kNetText, L"The login name", l, reason) ||
        !CommandField(password, kNetText, L"The password", w, reason))
        return Refuse(reason);
    ClearCommandError();
    return SetCommand(
        CommandText("$PZEBS,NTR,PAR,ADD,%s,PRT,%d,LGN,%s,PWD,%s,TYP,%d", h.c_str(), port, l.c_str(), w.c_str(), type),
        ReplyWait());
}

// The parameters, the table and the mount point are three questions under NTR, each with its own
// LinkReply, so the wait here must name NtrPar.
bool ZebGpsCom::QueryNtrip(std::wstring& host, int& port, std::wstring& login, std::wstring& password) {
    if (!LinkExchange(CommandText("$PZEBQ,NTR"), LinkReply::NtrPar, ReplyWait()))
        return false;
    const NtripParameterReply reply = reader_.Links().NtripParameters();
    host = text::AnsiToWide(reply.address);
    port = reply.port;
    login = text::AnsiToWide(reply.login);
    password = text::AnsiToWide(reply.password);
    return true;
}

// For commands that are answered twice: first with ACK or NAK, then with OK or FAIL once the work
// is done. Each stage has its own deadline, so the longest wait is the sum of the two. WaitUntil
// gives up sooner when the reader has stopped or the line has gone silent.
bool ZebGpsCom::AcknowledgedResult(const std::string& command, uint32_t firstWaitMs, uint32_t resultWaitMs) {
    std::lock_guard lock(commandLock_);
    const auto received = [this](ReplyKind k) { return reader_.Received(k); };
    // The flags are prepared before the write, because a quick answer may arrive before
    // WriteString returns and would be wiped by a later clearing.
    reader_.BeginCommand();
    // A FAIL left by an earlier exchange would end the wait before this command is answered.
    reader_.ClearFlag(ReplyKind::Fail);
    WriteString(command);
    if (!WaitUntil(
            [&] {
                // OK and FAIL end the first wait as well, so a result that comes without an ACK is
                // accepted and the second wait is skipped.
                return received(ReplyKind::Ack) || received(ReplyKind::Nak) || received(ReplyKind::Ok) ||
                       received(ReplyKind::Fail);
            },
            firstWaitMs))
        return false;
    // After the acknowledgement the result comes as a reply of its own, often right behind it: the
    // flags are not cleared again, so a result that came with the ACK still counts.
    if (received(ReplyKind::Ack) &&
        !WaitUntil([&] { return received(ReplyKind::Ok) || received(ReplyKind::Fail); }, resultWaitMs))
        return false;
    // After a bare NAK no OK is present, so the call returns false at once without spending the
    // second wait.
    return received(ReplyKind::Ok);
}

// The LOD command must finish with OK before the table is asked for, and the lock keeps the two
// exchanges together. With replyWaitMs at 10000 there are three waits of up to 120 seconds each,
// so other commands can be held up for as long as six minutes.
bool ZebGpsCom::LoadNtripTable(NtripStationList& list) {
    std::lock_guard lock(commandLock_);
    if (!AcknowledgedResult(CommandText("$PZEBS,NTR,LOD"), Wait(120000), Wait(120000)))
        return false;
    if (!LinkExchange(CommandText("$PZEBQ,NTR,TBL"), LinkReply::NtrTbl, Wait(120000)))
        return false;
    // The list is filled only after the table reply has come; on the earlier exits the caller's
    // list is left as it was.
    reader_.Links().LoadStationList(list);
    return true;
}

bool ZebGpsCom::QueryMountPoint(std::wstring& mountPoint) {
    if (!LinkExchange(CommandText("$PZEBQ,NTR,MTP"), LinkReply::NtrMtp, ReplyWait()))
        return false;
    mountPoint = text::AnsiToWide(reader_.Links().MountPoint());
    return true;
}

bool ZebGpsCom::SetMountPoint(const std::wstring& mountPoint) {
    std::string m;
    std::wstring reason;
    if (!CommandField(mountPoint, kNetText, L"The mount point", m, reason))
        return Refuse(reason);
    ClearCommandError();
    // The acknowledgement is expected within the ordinary reply wait, but the result may take much
    // longer, hence the two different limits.
    return AcknowledgedResult(CommandText("$PZEBS,NTR,MTP,%s", m.c_str()), ReplyWait(), Wait(120000));
}

// OFF takes the place of the mount point name in the same command, and here the ACK alone is
// enough.
bool ZebGpsCom::MountPointOff() {
    return SetCommand(CommandText("$PZEBS,NTR,MTP,OFF"), ReplyWait());
}
