// Reader of the expected-value files that tests/data/make_expected.py writes: records of lines
// "key v1 v2 ...", a record starting at each line whose key is the file's record key.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct ExpectedRecord {
    std::string name;
    std::map<std::string, std::vector<double>> values;
    const std::vector<double>& operator[](const std::string& key) const { return values.at(key); }
};

inline std::vector<ExpectedRecord> ReadExpected(const std::string& file, const std::string& recordKey) {
    std::vector<ExpectedRecord> records;
    std::ifstream in(std::string(VELTRA_TEST_DATA) + "/" + file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == recordKey) {
            records.emplace_back();
            fields >> records.back().name;
            continue;
        }
        if (records.empty())
            continue;
        std::vector<double>& v = records.back().values[key];
        std::string token;
        while (fields >> token)
            v.push_back(std::stod(token));
    }
    return records;
}
