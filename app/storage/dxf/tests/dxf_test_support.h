// Reading and writing DXF text in memory for the tests.
#pragma once

#include "app/storage/dxf/dxf_input.h"
#include "app/storage/dxf/dxf_model.h"
#include "app/storage/dxf/dxf_output.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace dxftest {

// An input over a copy of the bytes; the copy lives as long as the input.
class MemoryInput {
public:
    explicit MemoryInput(const std::string& bytes) : bytes_(bytes) {
        if (bytes_.empty())
            bytes_.push_back('\0');
        FILE* file = fmemopen(bytes_.data(), bytes.empty() ? 0 : bytes_.size(), "rb");
        opened_ = input_.Open(file, true) == 1;
    }
    DxfInput& operator*() { return input_; }
    DxfInput* operator->() { return &input_; }
    bool Opened() const { return opened_; }

private:
    std::string bytes_;
    DxfInput input_;
    bool opened_ = false;
};

// Collects what a DxfOutput writes.
class MemoryOutput {
public:
    MemoryOutput() { output_.Open(open_memstream(&buffer_, &size_), true); }
    ~MemoryOutput() { std::free(buffer_); }
    DxfOutput& operator*() { return output_; }
    DxfOutput* operator->() { return &output_; }
    std::string Text() {
        output_.Open(nullptr, false); // closes and flushes the stream
        return std::string(buffer_ != nullptr ? buffer_ : "", size_);
    }

private:
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    DxfOutput output_;
};

inline int ReadModel(DxfModel& model, const std::string& bytes) {
    MemoryInput input(bytes);
    if (!input.Opened())
        return 0;
    return model.Read(*input);
}

inline std::string WriteModel(DxfModel& model, int* result = nullptr) {
    MemoryOutput output;
    int written = model.Write(*output);
    if (result != nullptr)
        *result = written;
    return output.Text();
}

inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline std::string Fixture(const std::string& name) {
    return FileBytes(std::string(DXF_FIXTURES) + "/" + name);
}

// Group lines of a DXF text: "code value" pairs joined as one line each, for readable comparisons.
inline std::string Groups(const std::string& dxf) {
    std::istringstream in(dxf);
    std::string code, value, out;
    while (std::getline(in, code) && std::getline(in, value)) {
        auto trim = [](std::string& s) {
            while (!s.empty() && (s.back() == '\r'))
                s.pop_back();
        };
        trim(code);
        trim(value);
        out += std::to_string(std::stoi(code)) + " " + value + "\n";
    }
    return out;
}

// ASCII DXF from "code value" pairs separated by '|' ("0|SECTION|2|ENTITIES|...").
inline std::string Dxf(const std::string& pairs) {
    std::string out;
    std::size_t start = 0;
    while (start <= pairs.size()) {
        std::size_t bar = pairs.find('|', start);
        out += pairs.substr(start, bar == std::string::npos ? std::string::npos : bar - start) + "\n";
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return out;
}

} // namespace dxftest

#include "app/storage/dxf/dxf_entities_section.h"
#include "app/storage/dxf/dxf_entity.h"
#include "app/storage/dxf/dxf_section.h"

#include <gtest/gtest.h>

namespace dxftest {

// A drawing with one ENTITIES section holding the given groups ("0|LINE|8|0|...").
inline std::string EntitiesDxf(const std::string& groups) {
    return Dxf("0|SECTION|2|ENTITIES|" + groups + "|0|ENDSEC|0|EOF");
}

inline DxfEntitiesSection* Entities(DxfModel& model) {
    return static_cast<DxfEntitiesSection*>(model.FindSection("ENTITIES"));
}

// Writes one entity and gives its groups as "code value" lines.
inline std::string EntityGroups(DxfEntity& entity) {
    MemoryOutput output;
    EXPECT_EQ(entity.Write(*output), 1);
    return Groups(output.Text());
}

// Reads and writes a drawing; the groups of its ENTITIES section's entities as written.
inline std::string RewrittenEntities(const std::string& groups, std::string* messages = nullptr) {
    DxfModel model;
    testing::internal::CaptureStderr();
    int read = ReadModel(model, EntitiesDxf(groups));
    std::string err = testing::internal::GetCapturedStderr();
    if (messages != nullptr)
        *messages = err;
    EXPECT_EQ(read, 1) << err;
    std::string out;
    if (DxfEntitiesSection* entities = Entities(model))
        for (int i = 0; i < entities->GetEntityCount(); ++i)
            out += EntityGroups(*entities->GetEntity(i));
    return out;
}

// Empty when the texts are equal, else the number and both versions of the first line that differs.
inline std::string FirstDifference(const std::string& a, const std::string& b) {
    std::istringstream ia(a), ib(b);
    std::string la, lb;
    for (int line = 1;; ++line) {
        bool ra = static_cast<bool>(std::getline(ia, la));
        bool rb = static_cast<bool>(std::getline(ib, lb));
        if (!ra && !rb)
            return "";
        if (ra != rb || la != lb)
            return "line " + std::to_string(line) + ": [" + (ra ? la : "<end>") + "] vs [" + (rb ? lb : "<end>") + "]";
    }
}

// What one section of the model writes.
inline std::string SectionText(DxfModel& model, const char* name) {
    DxfSection* section = model.FindSection(name);
    if (section == nullptr)
        return "<no " + std::string(name) + ">";
    MemoryOutput output;
    section->Write(*output);
    return output.Text();
}

template <std::size_t N> std::string Bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

// "code value" lines from '|'-separated pairs, the form Groups gives.
inline std::string Lines(const std::string& pairs) {
    return Groups(Dxf(pairs));
}

} // namespace dxftest
