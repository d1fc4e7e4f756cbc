// A recorded NMEA log to replay: its sentences grouped into epochs. A new epoch begins at every sentence
// whose header is that of the log's first sentence (the receiver's cycle starts with the same sentence
// each time). Lines beginning with "#" are comments (the source header of a capture) and blank lines are
// skipped; each line goes out with CR LF whatever its line end in the file.
#pragma once

#include <string>
#include <vector>

namespace simreceiver {

using ReplayEpochs = std::vector<std::vector<std::string>>;

// False with a message naming the file when it cannot be read or holds no sentence.
bool LoadReplay(const std::string& path, ReplayEpochs& epochs, std::string& error);

} // namespace simreceiver
