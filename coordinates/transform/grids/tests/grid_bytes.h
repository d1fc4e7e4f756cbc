// Helpers of the grid tests: committed test data, and little-endian byte strings for the
// synthetic grid files the tests write into the device root.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace grid_test {

inline std::string TestData(const std::string& name) {
    std::ifstream in(std::string(VELTRA_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The lines of a committed text file, as rows of numbers.
inline std::vector<std::vector<double>> TestRows(const std::string& name) {
    std::vector<std::vector<double>> rows;
    std::istringstream in(TestData(name));
    in.imbue(std::locale::classic());
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        std::vector<double> row;
        double v;
        while (fields >> v)
            row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

class Bytes {
public:
    Bytes& Int32(std::int32_t v) { return Raw(&v, 4); }
    Bytes& UInt16(std::uint16_t v) { return Raw(&v, 2); }
    Bytes& Float(float v) { return Raw(&v, 4); }
    Bytes& Double(double v) { return Raw(&v, 8); }
    Bytes& Text(const std::string& text, size_t width) {
        std::string field = text;
        field.resize(width, ' ');
        m_bytes += field;
        return *this;
    }
    Bytes& Zeros(size_t count) {
        m_bytes.append(count, '\0');
        return *this;
    }
    const std::string& str() const { return m_bytes; }
    size_t size() const { return m_bytes.size(); }

private:
    // The machines the tests run on are little-endian, as the formats are.
    Bytes& Raw(const void* v, size_t n) {
        m_bytes.append(static_cast<const char*>(v), n);
        return *this;
    }
    std::string m_bytes;
};

} // namespace grid_test
