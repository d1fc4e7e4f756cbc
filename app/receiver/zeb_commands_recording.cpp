// The receiver's own raw-data recording: memory, start and stop, interval, file names and path,
// the NRC file, static occupations, debug data (ATL), BRD and the OBI counter.
#include "app/receiver/zeb_command_text.h"
#include "app/receiver/zeb_gps_com.h"

#include "platform/text/code_page.h"
#include "platform/time/tick_count.h"

using zeb::CommandText;

namespace {

// The bound given to CommandField for file paths, file names and occupation texts.
constexpr std::size_t kTextField = 255;
// Shortest time between two recording polls. It is compared with the tick count directly and is
// not scaled by Wait().
constexpr uint32_t kRecPollMs = 10000;

const char* OnOff(bool on) {
    return on ? "ON" : "OFF";
}

} // namespace

bool ZebGpsCom::SetMemory(int memory) {
    return SetCommand(CommandText("$PZEBS,MEM,%d", memory), ReplyWait());
}

// Exchange clears the Mem flag before sending, so Memory() is read only after a reply that came
// during this exchange.
bool ZebGpsCom::QueryMemory(int& memory) {
    if (!Exchange(CommandText("$PZEBQ,MEM"), ReplyKind::Mem, ReplyWait()))
        return false;
    memory = reader_.Memory();
    return true;
}

// Success rests on the ACK alone. Switching on also sends a status question, whose answer later
// shows through IsRecordingStopped; switching off sends none.
bool ZebGpsCom::SetRecording(bool on) {
    if (!SetCommand(CommandText(on ? "$PZEBS,REC,Y" : "$PZEBS,REC,N"), ReplyWait()))
        return false;
    if (on) {
        // The answer is recorded by the reader whenever it comes; nothing waits for it.
        lastRecPoll_ = devclock::GetTickCount();
        // Written straight to the port, outside Send, so no flags are cleared and nothing is
        // repeated. The poll time was stored just before, which keeps IsRecordingStopped from
        // asking again for the next ten seconds.
        WriteString(CommandText("$PZEBQ,REC"));
    }
    return true;
}

// Meant to be called repeatedly, as it does not wait for a reply: it returns what the reader has
// noted and at times sends a new question. False means "not known to be stopped yet".
bool ZebGpsCom::IsRecordingStopped() {
    if (reader_.RecordingStopped())
        return true;
    // The unsigned difference stays right when the tick count wraps. With a last poll at
    // 0xFFFFFF00 and now at 0x00002800, now - last is 10496, which is over the limit.
    const uint32_t now = devclock::GetTickCount();
    uint32_t last = lastRecPoll_.load();
    // Two threads poll: only the one that moves the poll time sends.
    if (now - last > kRecPollMs && lastRecPoll_.compare_exchange_strong(last, now))
        WriteString(CommandText("$PZEBQ,REC"));
    // Also returned right after a question was sent; its answer can only show in a later call.
    return false;
}

bool ZebGpsCom::SetRecordingInterval(double seconds) {
    // The %f conversion writes six decimals, so half a second goes out as 0.500000.
    return SetCommand(CommandText("$PZEBS,DRI,%f", seconds), ReplyWait());
}

bool ZebGpsCom::QueryRecordingInterval(double& seconds) {
    if (!Exchange(CommandText("$PZEBQ,DRI"), ReplyKind::Dri, ReplyWait()))
        return false;
    seconds = reader_.RecordingInterval();
    return true;
}

// False has two meanings here: no reply came, or the reply says that there is no current file.
bool ZebGpsCom::QueryCurrentFile(std::wstring& name) {
    if (!Exchange(CommandText("$PZEBQ,FIL,CUR"), ReplyKind::FilCur, ReplyWait()))
        return false;
    return GetCurrentFileName(name);
}

bool ZebGpsCom::GetCurrentFileName(std::wstring& name) {
    const std::string current = reader_.CurrentFile();
    // The receiver's word for no file is turned into a failure, and the caller's name is left
    // untouched.
    if (current == "NONE")
        return false;
    name = text::AnsiToWide(current);
    return true;
}

bool ZebGpsCom::QueryFilePath(std::wstring& path) {
    if (!Exchange(CommandText("$PZEBQ,FIL,PTH"), ReplyKind::FilPth, ReplyWait()))
        return false;
    path = text::AnsiToWide(reader_.FilePath());
    return true;
}

// Gives the path the reader last stored without asking the receiver. QueryFilePath is the call
// that fetches a new one.
void ZebGpsCom::GetFilePath(std::wstring& path) {
    path = text::AnsiToWide(reader_.FilePath());
}

bool ZebGpsCom::SetFilePath(const std::wstring& path) {
    std::string field;
    std::wstring reason;
    if (!zeb::CommandField(path, kTextField, L"The file path", field, reason))
        return Refuse(reason);
    ClearCommandError();
    return SetCommand(CommandText("$PZEBS,FIL,PTH,%s", field.c_str()), ReplyWait());
}

// Any reply ends the wait, and the NrcOn flag then decides. A result of 0 therefore means that
// something was answered but NrcOn was not among it.
bool ZebGpsCom::QueryNrc(uint8_t& on) {
    if (!AnyReply(CommandText("$PZEBQ,NRC"), ReplyWait()))
        return false;
    on = reader_.Received(ReplyKind::NrcOn) ? 1 : 0;
    return true;
}

bool ZebGpsCom::SetNrc(bool on) {
    return SetCommand(CommandText("$PZEBS,NRC,%s", OnOff(on)), ReplyWait());
}

bool ZebGpsCom::QueryNrcFile(std::wstring& name) {
    if (!Exchange(CommandText("$PZEBQ,NRC,FIL"), ReplyKind::FilCur, ReplyWait()))
        return false;
    return GetNrcFileName(name);
}

// Takes the name as the reader holds it, with no test for NONE as in GetCurrentFileName, so
// QueryNrcFile fails only when its exchange does.
bool ZebGpsCom::GetNrcFileName(std::wstring& name) {
    name = text::AnsiToWide(reader_.NrcFile());
    return true;
}

bool ZebGpsCom::SetNrcFile(const std::wstring& name) {
    std::string field;
    std::wstring reason;
    if (!zeb::CommandField(name, kTextField, L"The file name", field, reason))
        return Refuse(reason);
    ClearCommandError();
    return SetCommand(CommandText("$PZEBS,NRC,FIL,%s", field.c_str()), ReplyWait());
}

// Waits for any reply and not for one certain kind, then hands out the occupation record the
// reader holds at that moment.
bool ZebGpsCom::QueryOccupation(OccupationReply& reply) {
    if (!AnyReply(CommandText("$PZEBQ,OCC"), ReplyWait()))
        return false;
    reply = reader_.Occupation();
    return true;
}

namespace {

// "$PZEBS,OCC,kind,mode,name,description" with both texts checked; T is std::wstring or std::string.
template <typename T>
bool OccupationCommand(int kind, int mode, const T& name, const T& description, std::string& command,
                       std::wstring& reason) {
    std::string n, d;
    // The name is checked before the description, and the first refusal leaves the command unbuilt
    // with its reason set for Refuse.
    if (!zeb::CommandField(name, kTextField, L"The occupation name", n, reason) ||
        !zeb::CommandField(description, kTextField, L"The occupation description", d, reason))
        return false;
    // Kind 2 and mode 1 with the texts P1 and roof give $PZEBS,OCC,2,1,P1,roof.
    command = CommandText("$PZEBS,OCC,%d,%d,%s,%s", kind, mode, n.c_str(), d.c_str());
    return true;
}

} // namespace

// Differs from StartOccupation1 only in the mode number, 0 here and 1 there.
bool ZebGpsCom::StartOccupation0(int kind, const std::wstring& name, const std::wstring& description) {
    std::string command;
    std::wstring reason;
    if (!OccupationCommand(kind, 0, name, description, command, reason))
        return Refuse(reason);
    ClearCommandError();
    return SetCommand(command, ReplyWait());
}

bool ZebGpsCom::StartOccupation1(int kind, const std::wstring& name, const std::wstring& description) {
    std::string command;
    std::wstring reason;
    if (!OccupationCommand(kind, 1, name, description, command, reason))
        return Refuse(reason);
    ClearCommandError();
    return SetCommand(command, ReplyWait());
}

// Sends the occupation the receiver reports back to it with mode 1, keeping its kind and both
// texts. The lock spans the queries and the command, so no other thread's command can change the
// occupation in between.
bool ZebGpsCom::StartOccupation1Ex() {
    std::lock_guard lock(commandLock_);
    OccupationReply occupation{};
    // Goes on only when the reported second value is 0; otherwise nothing is sent beyond the
    // query.
    if (!QueryOccupation(occupation) || occupation.second != 0)
        return false;
    std::wstring file;
    // The file name itself is not used. The query is a condition: without a current file the
    // command is not sent.
    if (!QueryCurrentFile(file))
        return false;
    std::string command;
    std::wstring reason;
    // The receiver's texts are narrow already, so the std::string form of the template is used;
    // they pass the same field checks as texts from a user.
    if (!OccupationCommand(occupation.first, 1, std::string(occupation.firstText), std::string(occupation.secondText),
                           command, reason))
        return Refuse(reason);
    ClearCommandError();
    return SetCommand(command, ReplyWait());
}

bool ZebGpsCom::SetAtl(bool on) {
    return SetCommand(CommandText("$PZEBS,ATL,%s", OnOff(on)), ReplyWait());
}

// Returns the rFlag field, not the on field, and gives false for a missing answer too. QueryAtl2
// keeps these cases apart.
bool ZebGpsCom::QueryAtl() {
    if (!Exchange(CommandText("$PZEBQ,ATL"), ReplyKind::Atl, ReplyWait()))
        return false;
    return reader_.Atl().rFlag != 0;
}

bool ZebGpsCom::QueryAtl2(int& on, int& value, int& rFlag) {
    if (!Exchange(CommandText("$PZEBQ,ATL"), ReplyKind::Atl, ReplyWait()))
        return false;
    const AtlReply atl = reader_.Atl();
    on = atl.on;
    value = atl.value;
    rFlag = atl.rFlag;
    return true;
}

bool ZebGpsCom::SetBrd(bool on) {
    return SetCommand(CommandText("$PZEBS,BRD,%s", OnOff(on)), ReplyWait());
}

// Like QueryNrc this accepts any reply, then reads the reader's BRD record.
bool ZebGpsCom::QueryBrd(uint8_t& on) {
    if (!AnyReply(CommandText("$PZEBQ,BRD"), ReplyWait()))
        return false;
    on = static_cast<uint8_t>(reader_.Brd().on);
    return true;
}

bool ZebGpsCom::ResetObi() {
    return SetCommand(CommandText("$PZEBS,OBI,RST"), ReplyWait());
}

// Sends nothing: the values are the last ones the reader stored, and the result is true even if
// none has come yet.
bool ZebGpsCom::GetObiStatus(float& value, int& count) {
    const ObiReply obi = reader_.Obi();
    value = obi.value;
    count = obi.count;
    return true;
}
