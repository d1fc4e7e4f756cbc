/*
 * Collects single bytes into sentences with a state machine over one buffer. A "$" starts a
 * sentence in whatever state the machine is; the header then gives the id, the body runs to CR,
 * and LF completes it, while a caster table is gathered in a state of its own. A completed text
 * stays in the buffer until the next Feed or OnReadTimeout, which drops it first. Drop and Restart
 * leave the counts of headers and cut replies alone, so other threads see them only grow, apart
 * from wrapping round.
 */
#include "app/receiver/sentence_framer.h"

#include <cstring>

namespace {
constexpr std::string_view kBanner = "RECEIVER VERSION";
// Its 14 characters are the size of tableLineStart_; a longer mark would need a larger array
// there.
constexpr std::string_view kTableEnd = "ENDSOURCETABLE";
constexpr std::string_view kTableReply = "$PZEBR,NTR,TBL";
constexpr std::size_t kTableLineMax = 1023;
} // namespace

SentenceFramer::SentenceFramer() : buffer_(new char[kBufferSize]) {
    buffer_[0] = '\0';
}

void SentenceFramer::Drop() {
    length_ = 0;
    state_ = State::Idle;
    id_ = sentence::kNone;
    bannerCapture_ = false;
    bannerMatched_ = false;
    bannerLineFeeds_ = 0;
    tableArmed_ = false;
    tableLine_ = 0;
}

void SentenceFramer::Restart() {
    Drop();
    silentReads_ = 0;
    delivered_ = false;
}

bool SentenceFramer::Store(char byte) {
    buffer_[length_++] = byte;
    // Keeps length_ at 32767 or less between calls, so Complete has a place for the terminating
    // zero.
    if (length_ < kBufferSize)
        return true;
    // No room left for the terminating zero: the sentence is too long to be one.
    Drop();
    silentReads_ = 0;
    return false;
}

bool SentenceFramer::Complete() {
    buffer_[length_] = '\0';
    delivered_ = true;
    state_ = State::Idle;
    return true;
}

void SentenceFramer::Refine() {
    const std::string_view text = Sentence();
    if (id_ == sentence::kFilCur) {
        // In "$PZEBR,FIL,PTH" the kind is at 11 to 13, and one more character must follow, be it
        // the CR. A shorter text gives an empty kind and so ends as kNone.
        const std::string_view kind = text.size() >= 15 ? text.substr(11, 3) : std::string_view();
        if (kind == "PTH")
            id_ = sentence::kFilPth;
        else if (kind != "CUR")
            id_ = sentence::kNone;
    } else if (id_ == sentence::kRcp) {
        if (text.starts_with("$PZEBR,RCP,REF"))
            id_ = sentence::kRcpRef;
    }
}

bool SentenceFramer::CutReply() const {
    if ((state_ == State::Body || state_ == State::End) && id_ != sentence::kNone)
        return sentence::EventOf(id_) == sentence::Event::Reply;
    // Cut inside its header: short replies (ACK, NAK) can be, and only the maker's sentences
    // are replies.
    return state_ == State::Header && Sentence().starts_with("$PZEBR");
}

bool SentenceFramer::Feed(char byte) {
    if (delivered_) {
        delivered_ = false;
        Drop();
    }
    silentReads_ = 0;

    if (byte == '$') {
        // Has to be asked before Drop, which clears the state, id and text it looks at.
        if (CutReply())
            repliesCut_.fetch_add(1, std::memory_order_relaxed);
        Drop();
        buffer_[length_++] = byte;
        state_ = State::Dollar;
        return false;
    }

    switch (state_) {
    case State::Idle:
        if (bannerCapture_) {
            if (!Store(byte))
                return false;
            if (!bannerMatched_) {
                // An "R" seen while idle starts a capture on trial: the first 16 bytes are
                // compared once, and dropped if they are not the banner.
                if (length_ == kBanner.size()) {
                    if (Sentence() == kBanner) {
                        bannerMatched_ = true;
                        id_ = sentence::kBanner;
                        bannerLineFeeds_ = 4;
                    } else {
                        Drop();
                    }
                }
            } else if (byte == '\n' && --bannerLineFeeds_ == 0) {
                bannerCapture_ = false;
                return Complete();
            }
        } else if (byte == 'R') {
            Store(byte);
            bannerCapture_ = true;
        }
        return false;

    case State::Dollar:
        if (byte == 'P' || byte == 'G') {
            Store(byte);
            // Counted after the two characters already stored: "$PZEBR,PRT" has 2 + 8, "$GPGGA"
            // has 2 + 4.
            headerLength_ = byte == 'P' ? 8 : 4;
            headerLeft_ = headerLength_;
            state_ = State::Header;
        } else {
            Drop();
        }
        return false;

    case State::Header:
        if (!Store(byte))
            return false;
        if (--headerLeft_ == 0) {
            id_ = sentence::Find(Sentence(), static_cast<std::size_t>(headerLength_) + 2);
            if (id_ != sentence::kNone)
                headersHeard_.fetch_add(1, std::memory_order_relaxed);
            if (id_ == sentence::kNtr)
                tableArmed_ = true;
            state_ = State::Body;
        }
        return false;

    case State::Body:
        if (!Store(byte))
            return false;
        if (byte == '\r') {
            if (tableArmed_ && id_ == sentence::kNtr && Sentence().starts_with(kTableReply)) {
                state_ = State::Table;
                tableLine_ = 0;
            } else {
                Refine();
                state_ = State::End;
            }
        }
        return false;

    case State::End:
        if (byte == '\n') {
            if (!Store(byte))
                return false;
            return Complete();
        }
        // After CR nothing but LF will do; the byte that came instead is dropped with the
        // sentence.
        Drop();
        return false;

    case State::Table:
        if (!Store(byte))
            return false;
        if (byte == '\n') {
            tableLine_ = 0;
        } else if (byte != '\r') {
            if (tableLine_ < sizeof(tableLineStart_))
                tableLineStart_[tableLine_] = byte;
            if (tableLine_ < kTableLineMax)
                ++tableLine_;
            if (tableLine_ == kTableEnd.size() && std::string_view(tableLineStart_, kTableEnd.size()) == kTableEnd) {
                tableLine_ = 0;
                // Disarmed so that the CR ending this line completes the sentence through Body and
                // End instead of entering the table again.
                tableArmed_ = false;
                state_ = State::Body;
            }
        }
        return false;
    }
    return false;
}

SentenceFramer::Timeout SentenceFramer::OnReadTimeout() {
    if (delivered_) {
        delivered_ = false;
        Drop();
    }
    // The time-out ends the table in place of its end mark and is not counted as a silent read.
    if (state_ == State::Table && Sentence().starts_with(kTableReply)) {
        Complete();
        return Timeout::Sentence;
    }
    // A sentence in progress stays in the buffer and goes on with the next byte. The count is not
    // reset here: each further silent read asks for a reopening again until a byte arrives or
    // Restart is called.
    if (++silentReads_ >= kSilentReadsBeforeReopen)
        return Timeout::Reopen;
    return Timeout::Nothing;
}
