// The device fixtures of data/device_cases.txt (written by data/make_device_fixtures.py): the bytes of
// each named case, and the expected records the tests compare with.
#pragma once

#include "app/devices/locator_data.h"
#include "app/devices/locator_record.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace device_cases {

// The bytes of case `name` of `kind`; empty when there is none.
inline std::string Bytes(const std::string& kind, const std::string& name) {
    // The file is read once, on the first call, and kept for the rest of the process. If it can't
    // be opened the map stays empty and each lookup gives an empty string.
    static const std::map<std::string, std::string> cases = [] {
        std::map<std::string, std::string> all;
        std::ifstream in(VELTRA_TEST_DATA "/device_cases.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields(line);
            std::string k, n;
            fields >> k >> n;
            // The data begins after the kind, one space, the name and one space, so exactly one
            // space may stand between them; more would end up in the bytes. A line that ends
            // before the second space makes substr throw.
            std::string escaped = line.substr(k.size() + n.size() + 2), bytes;
            for (std::size_t i = 0; i < escaped.size(); ++i) {
                // A lone backslash at the end of the line stands for itself.
                if (escaped[i] != '\\' || i + 1 >= escaped.size()) {
                    bytes.push_back(escaped[i]);
                    continue;
                }
                const char e = escaped[++i];
                if (e == 'r')
                    bytes.push_back('\r');
                else if (e == 'n')
                    bytes.push_back('\n');
                else if (e == 'x' && i + 2 < escaped.size()) {
                    bytes.push_back(static_cast<char>(std::stoi(escaped.substr(i + 1, 2), nullptr, 16)));
                    i += 2;
                } else
                    bytes.push_back(e);
            }
            // Kind and name were read up to white space and contain none, so the joined key is
            // unambiguous. A repeated key replaces the earlier case.
            all[k + " " + n] = bytes;
        }
        return all;
    }();
    const auto it = cases.find(kind + " " + name);
    return it == cases.end() ? std::string() : it->second;
}

struct Expected {
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> entries;
};

// The record as the expected form, to compare and print.
inline Expected Of(const LocatorData& record) {
    Expected got{locator_record::Text(record.name), {}};
    // The bound of 50 keeps a bad count from reading past the entries.
    for (int i = 0; i < record.count && i < 50; ++i)
        got.entries.emplace_back(locator_record::Text(record.entries[i].label),
                                 locator_record::Text(record.entries[i].value));
    return got;
}

inline bool operator==(const Expected& a, const Expected& b) {
    // The order of the entries counts, not just their content.
    return a.name == b.name && a.entries == b.entries;
}

// GoogleTest finds this operator through the namespace of Expected and prints both sides of a
// failed comparison with it. Characters outside ASCII come out as "?", so two texts can differ and
// still print alike.
inline std::ostream& operator<<(std::ostream& out, const Expected& e) {
    const auto narrow = [](const std::wstring& w) {
        std::string s;
        for (wchar_t c : w)
            s += c < 0x80 ? static_cast<char>(c) : '?';
        return s;
    };
    out << "name \"" << narrow(e.name) << "\"";
    for (const auto& [label, value] : e.entries)
        out << ", \"" << narrow(label) << "\": \"" << narrow(value) << "\"";
    return out;
}

} // namespace device_cases
