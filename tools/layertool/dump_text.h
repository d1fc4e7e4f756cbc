// The two text rules of the layer dump that every reader of a dump follows: fields split at each
// TAB, and the escapes of names and texts undone. Header only, so that the benchmark's GDAL peer
// reads dumps exactly as "load" does without the program's storages.
#pragma once

#include <string>
#include <vector>

// The fields of a dump line, split at every TAB (an empty line is one empty field).
inline std::vector<std::string> SplitDumpFields(const std::string& line, char separator = '\t') {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t at = line.find(separator, start);
        fields.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return fields;
        start = at + 1;
    }
}

// A name or text with \\, \t, \r and \n (and any other escaped character) undone.
inline std::string UnescapeDumpText(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char c = field[++i];
        out += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
    }
    return out;
}
