/*
 * Keeps the stations in one owned array, of which the first count_ slots are valid: Add copies a
 * station in behind them, and GetAt copies one out.
 */
#include "app/config/ntrip_station.h"

#include <algorithm>

NtripStationList::NtripStationList() : block_(std::make_unique<NtripStation[]>(kBlock)), capacity_(kBlock) {}

void NtripStationList::Add(const NtripStation& station) {
    // From the hundredth station on, every append moves the list to a block of count + 100.
    if (count_ >= kBlock) {
        const int grown = count_ + kBlock;
        auto block = std::make_unique<NtripStation[]>(static_cast<std::size_t>(grown));
        // Copy before the move below, which frees the old block.
        std::copy(block_.get(), block_.get() + count_, block.get());
        block_ = std::move(block);
        capacity_ = grown;
    }
    block_[static_cast<std::size_t>(count_++)] = station;
}

bool NtripStationList::GetAt(int index, NtripStation& station) const {
    if (count_ == 0)
        return false;
    // The empty check above must come first: with a count of 0 the upper bound would be -1, and
    // std::clamp is undefined when the bounds cross.
    station = block_[static_cast<std::size_t>(std::clamp(index, 0, count_ - 1))];
    return true;
}
