// One feature of a MIF/MID pair: its graphic object in the ".mif" and its attribute record in the
// ".mid". The geometry and the values live in an OGR feature against the pair's definition; the
// styles are plain records of the values MIF writes. Reading keeps only the points of an object:
// arcs, ellipses and the corners of rounded rectangles become vertices every 2 degrees, a text
// becomes the first corner of its box, and style clauses are read and dropped.
#pragma once

#include <ogr_feature.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/storage/mif/mif_text_file.h"

enum MifObjectClass {
    kMifNone = 0,
    kMifPoint = 1,
    kMifFontPoint = 2,
    kMifCustomPoint = 3,
    kMifText = 4,
    kMifPolyline = 5,
    kMifArc = 6,
    kMifRegion = 7,
    kMifRectangle = 8,
    kMifEllipse = 9,
    kMifMultiPoint = 10,
};

struct MifSymbolStyle {
    int shape = 32;
    int colour = 0;
    int size = 4;
};

struct MifPenStyle {
    int width = 1;
    int pattern = 2;
    int colour = 0;
};

struct MifBrushStyle {
    int pattern = 1;
    int foreground = 0;
    int background = 16777215;
    int transparent = 0;
};

// Splits a record line at the delimiter text. A value in double quotes is taken without them, a
// doubled quote inside stands for one, and a delimiter inside quotes belongs to the value; empty
// values count.
std::vector<std::string> SplitMifRecord(const std::string& line, const std::string& delimiter);
// A value as the .mid holds a string: in double quotes, an inner quote doubled.
std::string QuoteMifValue(const std::string& value);
// The shortest text ("%.15g", else "%.17g") that reads back to the same double.
std::string FormatMifFloat(double value);

class MifFeature {
public:
    MifFeature(MifObjectClass objectClass, OGRFeatureDefn* definition);
    MifFeature(const MifFeature&) = delete;
    MifFeature& operator=(const MifFeature&) = delete;

    OGRFeature& Ogr() { return *feature_; }
    const OGRFeature& Ogr() const { return *feature_; }
    MifObjectClass GetObjectClass() const { return objectClass_; }

    // Reads the .mid's current record (see the pair for collections); 0, or -1 when the number of
    // values differs from the column count (no value set, the .mid stays on the record). Without
    // `values` only the record's offset is noted and the .mid moves on.
    int ReadRecord(MifTextFile& mid, MifTextFile& mif, bool values = true);
    // Reads the object that starts at the .mif's current line (for points the saved line) up to
    // the next object line, which becomes the current line; 0 or -1.
    int ReadGeometry(MifTextFile& mif, const std::string& version);
    // Writes the record line and notes its offset; 0 or -1.
    int WriteRecord(MifTextFile& mid);
    // Writes the object lines; -1 for a missing geometry or one the class cannot hold.
    int WriteGeometry(MifTextFile& mif, const std::string& version);

    std::unique_ptr<MifFeature> Clone() const;

    bool IsCollection() const { return collection_; }
    void SetCollection(bool collection) { collection_ = collection; }
    int GetCollectionParts() const { return collectionParts_; }
    void SetCollectionParts(int parts) { collectionParts_ = parts; }
    int64_t GetRecordOffset() const { return recordOffset_; }
    void SetRecordOffset(int64_t offset) { recordOffset_ = offset; }
    const std::string& GetText() const { return text_; }
    void SetText(const std::string& text) { text_ = text; }

    MifSymbolStyle symbol;
    MifPenStyle pen;
    MifBrushStyle brush;

private:
    MifObjectClass objectClass_;
    std::unique_ptr<OGRFeature> feature_;
    std::string text_;
    bool collection_ = false;
    int collectionParts_ = 0;
    int64_t recordOffset_ = 0;
};
