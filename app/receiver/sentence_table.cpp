/*
 * Turns the header of a framed sentence into an id, and that id into the event to signal once the
 * sentence is parsed. Find compares a prefix of the sentence with the constant table and returns
 * the id of the first matching row; EventOf searches the same table by id for the event column.
 * The table is all they share, and neither needs the other to run first.
 */
#include "app/receiver/sentence_table.h"

namespace sentence {
namespace {

using E = Event;

// Searched in this order. Rows share a prefix only where the longer header is the one meant
// ("$PZEBR,ANP,OWN", "$PZEBR,FIL,CUR"): the search compares just the first 10 characters, so
// any ANP reply lands on ANP,OWN and every FIL reply on FIL,CUR, refined at the sentence's end.
constexpr Entry kTable[] = {
    {"$GPGGA", kGga, E::None},          {"$GPGLL", kGll, E::None},      {"$GPGSA", kGsa, E::None},
    {"$GLGSA", kGsa, E::None},          {"$GNGSA", kGsa, E::None},      {"$GNGST", kGst, E::None},
    {"$GPGST", kGst, E::None},          {"$GLGST", kGst, E::None},      {"$PZEBR,SGP", kSgp, E::None},
    {"$PZEBR,SGL", kSgl, E::None},      {"$PZEBR,SGA", kSga, E::None},  {"$PZEBR,SQZ", kSqz, E::None},
    {"$PZEBR,SSB", kSsb, E::None},      {"$PZEBR,CFG", kCfg, E::Reply}, {"$GPZDA", kZda, E::None},
    {"$PZEBR,NTR", kNtr, E::Reply},     {"$PZEBR,MDM", kMdm, E::Reply}, {"$PZEBR,DIP", kDip, E::Reply},
    {"$PZEBR,CPD", kCpd, E::Reply},     {"$PZEBR,RDP", kRdp, E::Reply}, {"$PZEBR,PRT", kPrt, E::Reply},
    {"$PZEBR,BTH", kBth, E::Reply},     {"$PZEBR,NMO", kNmo, E::Reply}, {"$PZEBR,OBI", kObi, E::None},
    {"$PZEBR,SBA", kSba, E::Reply},     {"$PZEBR,SBD", kSbd, E::Reply}, {"$PZEBR,QZS", kQzs, E::Reply},
    {"$PZEBR,GLO", kGlo, E::Reply},     {"$PZEBR,GPS", kGps, E::Reply}, {"$PZEBR,PEM", kPem, E::Reply},
    {"$PZEBR,A2D", kA2d, E::None},      {"$PZEBR,ANH", kAnh, E::Reply}, {"$PZEBR,ANR", kAnr, E::Reply},
    {"$PZEBR,ANP,OWN", kAnp, E::Reply}, {"$PZEBR,BAS", kBas, E::Reply}, {"$PZEBR,STI", kSti, E::Reply},
    {"$PZEBR,DRI", kDri, E::Reply},     {"$PZEBR,REC", kRec, E::None},  {"$PZEBR,ATL", kAtl, E::Reply},
    {"$PZEBR,MEM", kMem, E::Reply},     {"$PZEBR,WTI", kWti, E::None},  {"$PZEBR,VEC", kVec, E::Epoch},
    {"$PZEBR,VCT", kVct, E::Epoch},     {"$GPVTG", kVtg, E::None},      {"$PZEBR,FIL,CUR", kFilCur, E::Reply},
    {"$PZEBR,NPT", kNpt, E::Reply},     {"$PZEBR,ACK", kAck, E::Reply}, {"$PZEBR,NAK", kNak, E::Reply},
    {"$PZEBR,NRC", kNrc, E::Reply},     {"$PZEBR,BRD", kBrd, E::Reply}, {"$GPDTM", kDtm, E::None},
    {"$PZEBR,RCP", kRcp, E::None},      {"$PZEBR,RID", kRid, E::Reply}, {"$PZEBR,OCC", kOcc, E::Reply},
};

} // namespace

Id Find(std::string_view sentence, std::size_t length) {
    // A sentence shorter than the compared prefix is no match, even if it begins like a header.
    if (sentence.size() < length)
        return kNone;
    const std::string_view head = sentence.substr(0, length);
    // With length 10 the six-character rows such as "$GPGGA" cannot match, so the caller has to
    // choose the length by the kind of sentence.
    for (const Entry& entry : kTable)
        if (entry.header.substr(0, length) == head && entry.header.size() >= length)
            return entry.id;
    return kNone;
}

Event EventOf(Id id) {
    // The three ids answered with Reply have no row in the table, so the search below would give
    // None for them.
    switch (id) {
    case kFilPth:
    case kRcpRef:
    case kBanner:
        return Event::Reply;
    case kNone:
        return Event::None;
    default:
        break;
    }
    // GSA and GST own several rows, all with the same event, so the first hit is enough. A new row
    // for an existing id must keep that event.
    for (const Entry& entry : kTable)
        if (entry.id == id)
            return entry.event;
    return Event::None;
}

} // namespace sentence
