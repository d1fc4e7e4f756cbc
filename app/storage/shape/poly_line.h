// One polyline or polygon record of a shapefile in memory, with its parse and write operations.
// CPolyLine holds types 3 and 5 (and reads 23 and 25, ignoring their measures), CPolyLineZ types
// 13 and 15 (written without the optional measure part, read with or without it), CPolyLineM
// types 23 and 25. A record from a file is untrusted: counts must be non-negative, the sizes they
// need (computed in 64 bits) must fit the buffer, and part starts must ascend below the point
// count. Capacities only grow while a record lives.
#pragma once

#include <cfloat>
#include <cstdint>
#include <vector>

class CPolyLine {
public:
    enum Variant { kPlain, kZ, kM };

    CPolyLine() : CPolyLine(kPlain, 3) {}
    virtual ~CPolyLine() = default;

    void Clear();
    // 44 + 4P + 16N, or 60 + 4P + 24N for Z and M records.
    int64_t GetContentLength() const;
    // Replaces the content from shape record content; 0 (and an empty record) when it is refused.
    int Parse(const uint8_t* buffer, int64_t size);
    // Recomputes the box (and range), then writes GetContentLength bytes; `size` gets the count.
    int Write(uint8_t* buffer, int64_t& size);
    void ComputeExtent();
    // Makes room for `parts` part starts and `points` points.
    void Reserve(int parts, int points);

    Variant variant() const { return variant_; }

    bool valid = false;
    double box[4] = {DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX}; // Xmin, Ymin, Xmax, Ymax
    double zMin = DBL_MAX, zMax = -DBL_MAX;
    double mMin = DBL_MAX, mMax = -DBL_MAX;
    int partCount = 0;
    int pointCount = 0;
    std::vector<double> xy;     // 2 per point
    std::vector<double> z;      // Z records
    std::vector<double> m;      // M records
    std::vector<int32_t> parts; // part starts
    int shapeType;

protected:
    CPolyLine(Variant variant, int type) : shapeType(type), variant_(variant) {}

private:
    bool Accepts(int type) const;
    Variant variant_;
};

class CPolyLineZ : public CPolyLine {
public:
    CPolyLineZ() : CPolyLine(kZ, 13) {}
};

class CPolyLineM : public CPolyLine {
public:
    CPolyLineM() : CPolyLine(kM, 23) {}
};
