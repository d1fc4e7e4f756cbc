// The MIF layer storage's handle on one MIF/MID pair: creates or appends to a pair given a wide
// path, builds a feature's geometry from coordinate arrays, sets its values from wide texts,
// writes it, and reads features back as parts and points. Paths and texts reach the pair in the
// code page of the pair's Charset (new pairs: the ANSI code page's). Answers 0 or -1; the pair reports the reasons
// through CPLError. No lock: its storage serialises the calls.
#pragma once

#include <memory>
#include <string>

#include "app/storage/mif/mif_charset.h"
#include "app/storage/mif/mif_feature.h"
#include "app/storage/mif/mif_pair.h"

class MifAccessor {
public:
    MifAccessor() = default;
    MifAccessor(const MifAccessor&) = delete;
    MifAccessor& operator=(const MifAccessor&) = delete;
    ~MifAccessor() { Close(); }

    int Create(const std::wstring& path);
    int OpenAppend(const std::wstring& path);
    // Flushes to disk first when asked (a pair about to replace another); false when that failed.
    bool Close(bool sync = false);
    bool IsOpen() const { return pair_ != nullptr; }

    // The new column's index, or -1.
    int AddField(const std::wstring& name, int columnType, int width, int decimals);
    // A new current feature of the class against the pair's columns (a pair without columns gets
    // NDX Integer first, since its header needs one); 0, or -1 for an unknown class.
    int NewFeature(int objectClass, int collectionParts);
    // Puts part `part` of n points into the current feature.
    void SetGeometry(int part, int n, const double* x, const double* y);
    // An empty text leaves the column unset.
    void SetField(int column, const std::wstring& value);
    int WriteFeature(int64_t& recordOffset);
    void DropFeature() { feature_.reset(); }
    int ReadFeature(int id, int64_t& recordOffset);

    int GetObjectClass() const;
    int GetPartCount() const;
    int GetPointCount(int part) const;
    bool GetPoint(int part, int index, double& x, double& y) const;

    int GetFieldCount() const;
    std::wstring GetFieldName(int column) const;
    int GetColumnType(int column) const;
    int GetFieldWidth(int column) const;
    int GetFieldDecimals(int column) const;
    int CountFeatures();

    // The CoordSys text and bounds of a new pair from a WKT and an extent (xmin, ymin, xmax,
    // ymax): NonEarth systems get +-1e8, an empty or infinite extent no bounds. 0, or the WKT
    // import's error.
    int SetCoordSys(const std::wstring& wkt, const double extent[4]);
    std::wstring GetWkt();
    std::wstring GetDelimiter() const;

    // How the open pair's texts are decoded and encoded (names and values).
    const MifCharset& GetCharset() const { return charset_; }
    MifPair* GetPair() { return pair_.get(); }
    MifFeature* GetFeature() { return feature_.get(); }

private:
    int OpenPair(const std::wstring& path, const char* access);

    std::unique_ptr<MifPair> pair_;
    std::unique_ptr<MifFeature> feature_;
    MifCharset charset_;
};
