// Frames the receiver's byte stream into sentences in one 32768-byte buffer: NMEA and proprietary
// sentences from "$" to CR LF, the firmware banner (four lines from "RECEIVER VERSION"), and the
// caster table of an NTRIP reply, which runs to "ENDSOURCETABLE" or to a read time-out.
// Bytes go in one at a time; the reader reports its read time-outs, and the framer tells it when
// a long silence calls for reopening the link. No allocation per sentence.
#pragma once

#include "app/receiver/sentence_table.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

class SentenceFramer {
public:
    static constexpr std::size_t kBufferSize = 32768; // a sentence has at most 32767 bytes
    static constexpr int kSilentReadsBeforeReopen = 20;

    enum class Timeout { Nothing, Sentence, Reopen };

    SentenceFramer();

    // Takes one byte; true when it completed a sentence, which Sentence() and Id() then show until
    // the next call. A completed sentence without a row in the table has the id kNone.
    bool Feed(char byte);
    // Reports one read that timed out with nothing received. Sentence: a caster table cut short by
    // the silence is complete. Reopen: the 20th silent read in a row; the caller reopens the link
    // and then calls Restart.
    Timeout OnReadTimeout();
    // Starts again idle at the buffer's start, forgetting the silence, banner and table state.
    void Restart();

    std::string_view Sentence() const { return {buffer_.get(), length_}; }
    sentence::Id Id() const { return id_; }
    // How many headers of the sentence table have been read, whole sentences or not: a receiver
    // talking at this line speed, even when the line damages what it says. Read by other threads.
    uint32_t HeadersHeard() const { return headersHeard_.load(std::memory_order_relaxed); }
    // How many replies of the receiver were cut short (the next sentence began inside them), whose
    // commands need not wait any longer for them. Read by other threads.
    uint32_t RepliesCut() const { return repliesCut_.load(std::memory_order_relaxed); }

private:
    enum class State { Idle, Dollar, Header, Body, End, Table };

    bool Store(char byte); // false when the buffer is full and the sentence was dropped
    void Drop();           // back to idle at the buffer's start
    bool Complete();       // terminates the text and hands it out
    void Refine();
    bool CutReply() const; // the sentence being read is a reply, or may be one

    std::unique_ptr<char[]> buffer_;
    std::size_t length_ = 0;
    State state_ = State::Idle;
    sentence::Id id_ = sentence::kNone;
    int headerLeft_ = 0;
    int headerLength_ = 0;
    bool bannerCapture_ = false;
    bool bannerMatched_ = false;
    int bannerLineFeeds_ = 0;
    bool tableArmed_ = false;
    std::size_t tableLine_ = 0; // length of the current caster-table line, up to 1023
    char tableLineStart_[14] = {};
    int silentReads_ = 0;
    std::atomic<uint32_t> headersHeard_{0};
    std::atomic<uint32_t> repliesCut_{0};
    bool delivered_ = false; // the last call handed out a sentence; the next byte starts afresh
};
