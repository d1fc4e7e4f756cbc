/*
 * Reads a recorded log line by line, drops comments and blank lines, and starts a new group
 * whenever the first sentence's header comes round again; the caller's list is replaced only on
 * success.
 */
#include "tools/simreceiver/replay_file.h"

#include <fstream>

namespace simreceiver {

namespace {

// Without a comma find returns npos, and the whole line serves as the header.
std::string Header(const std::string& line) {
    return line.substr(0, line.find(','));
}

} // namespace

bool LoadReplay(const std::string& path, ReplayEpochs& epochs, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open replay file " + path;
        return false;
    }
    ReplayEpochs loaded;
    std::string first;
    std::string line;
    while (std::getline(file, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (first.empty())
            first = Header(line);
        // With headers GGA, GSA, GGA, GSA this makes two epochs of two sentences each.
        if (loaded.empty() || Header(line) == first)
            loaded.emplace_back();
        loaded.back().push_back(line + "\r\n");
    }
    if (loaded.empty()) {
        error = "replay file " + path + " holds no sentence";
        return false;
    }
    epochs = std::move(loaded);
    return true;
}

} // namespace simreceiver
