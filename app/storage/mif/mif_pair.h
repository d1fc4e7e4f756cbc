// One MapInfo Interchange Format pair: the ".mif" (header and objects) and the ".mid" (one
// attribute record an object), opened for reading, for writing a new pair, or for appending to an
// existing one. The header, the columns and the walk from object to object are ours; GDAL gives
// the feature definition, the spatial reference (through its MapInfo CoordSys conversion) and
// the error reporting: every failure is reported with CPLError and answered with -1 or null.
//
// Objects and records are MifFeature's (mif_feature.h). A COLLECTION announces objects that are
// separate features sharing one record of the .mid. The class takes no lock.
#pragma once

#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <memory>
#include <string>
#include <vector>

#include "app/storage/mif/mif_feature.h"
#include "app/storage/mif/mif_text_file.h"

enum MifColumnType {
    kMifColumnChar = 1,
    kMifColumnInteger = 2,
    kMifColumnSmallInt = 3,
    kMifColumnDecimal = 4,
    kMifColumnFloat = 5,
    kMifColumnDate = 6,
    kMifColumnLogical = 7,
    // Read and written back as text in their own format; the storage does not interpret them.
    kMifColumnDateTime = 8,
    kMifColumnTime = 9,
    kMifColumnLargeInt = 10,
};

class MifPair : public OGRLayer {
public:
    enum Access { kRead = 0, kWrite = 1, kAppend = 3 };

    MifPair();
    ~MifPair() override;

    // Opens the pair of a ".mif" or ".mid" path (ANSI device path) with the access "r", "w" or
    // "a+"; read and append access parse the header. 0 or -1.
    int Open(const char* path, const char* access, bool quiet = false);
    // Closes both files and forgets the header; writes nothing. 0.
    int Close();

    void ResetReading() override;
    // A new feature (owned by the caller) for the object after the current one.
    OGRFeature* GetNextFeature() override;
    OGRFeatureDefn* GetLayerDefn() override { return definition_; }
    OGRSpatialReference* GetSpatialRef() override;
    OGRSpatialReference* GetSpatialRefForWkt() { return GetSpatialRef(); }
    const char* GetTableTitle() const;
    int GetAccessMode() const { return access_; }

    // The number of objects after the Data line, and whether they are all of one kind (lines
    // and plines, and plines followed by regions, count as one).
    int CountFeatures(bool& homogeneous);
    // Object `id` (from 1) with its record, owned by the pair until the next call; null on failure.
    MifFeature* GetFeatureRef(int id);
    // The feature GetFeatureRef gave, handed over to the caller.
    std::unique_ptr<MifFeature> TakeFeature() { return std::move(current_); }
    // Whether features are read with their values (true) or with their record offsets only.
    void SetReadValues(bool values) { readValues_ = values; }
    int GetColumnType(int column) const;
    int SetBounds(double xMin, double yMin, double xMax, double yMax);
    int AddFieldNative(const char* name, int type, int width, int decimals = 0, bool indexed = false,
                       bool unique = false);
    // 1 when GDAL gave a CoordSys text for the reference (it replaces the pair's), else 0.
    int SetCoordSysFromSpatialRef(const OGRSpatialReference& reference);
    const char* GetCoordSysText() const { return hasCoordSys_ ? coordSys_.c_str() : nullptr; }
    // Writes the object and its record (id must be -1); a non-negative number, or -1 with both
    // files cut back to their sizes before the call.
    int SetFeature(MifFeature* feature, int id);

    const std::string& GetDelimiter() const { return delimiter_; }
    const std::string& GetVersion() const { return version_; }
    const std::string& GetCharset() const { return charset_; }
    const std::string& GetMidPath() const { return midPath_; }
    // The Charset a new pair's header names.
    void SetCharset(const std::string& charset) { charset_ = charset; }
    bool HasBounds() const { return boundsSet_; }
    // Flushes both files (to disk when asked); false on a write error.
    bool Flush(bool toDisk);

    // Operations of a general MIF layer that the storage does not use.
    int GetNextFeatureId(int previous);
    GIntBig GetFeatureCount(int force) override;
    using OGRLayer::GetExtent;
    OGRErr GetExtent(OGREnvelope* extent, int force) override;
    int TestCapability(const char* capability) override;
    int GetCoordSysBounds(double& xMin, double& yMin, double& xMax, double& yMax, bool force);
    int CountFeaturesByType(int& points, int& lines, int& regions, int& texts, bool force);
    bool IsColumnIndexed(int column) const;
    bool IsColumnUnique(int column) const;
    int SetColumnIndexed(int column, bool indexed);
    // Takes the columns of a definition, with the given column types or by field type.
    int SetFeatureDefn(OGRFeatureDefn* definition, const int* columnTypes);
    int SetCoordSysText(const char* coordSys);
    int GetProjInfo() const { return -1; }
    int SetProjInfo() { return -1; }

    // Moves the preloaded object to `id`; 0 or -1.
    int SeekFeature(int id);
    int AdvanceFeature();

private:
    int ParseMIDFile();
    bool ParseColumnLine(const char* line);
    int WriteMIFHeader();
    void PreParse();
    void PositionAfterData();
    void ApplyFlags(const std::string& list, std::vector<bool>& flags);
    void MakeDefinition();

    std::string mifPath_;
    std::string midPath_;
    int access_ = kRead;
    std::string version_;
    std::string charset_;
    std::string delimiter_ = "\t";
    std::string unique_;
    std::string index_;
    std::string coordSys_;
    bool hasCoordSys_ = false;
    std::vector<int> columnTypes_;
    std::vector<bool> indexed_;
    std::vector<bool> unique_flags_;
    double xMultiplier_ = 1, yMultiplier_ = 1, xDisplacement_ = 0, yDisplacement_ = 0;
    double bounds_[4] = {0, 0, 0, 0};
    bool boundsSet_ = false;
    OGREnvelope extent_;
    bool extentSet_ = false;
    int points_ = 0, lines_ = 0, regions_ = 0, texts_ = 0;
    int preloadedId_ = 0;
    MifTextFile mif_;
    MifTextFile mid_;
    OGRFeatureDefn* definition_ = nullptr;
    OGRSpatialReference* reference_ = nullptr;
    int preParsedCount_ = -1;
    int lastWrittenId_ = -1;
    int announcedColumns_ = 0;
    bool preParsed_ = false;
    bool readValues_ = true;
    bool headerWritten_ = false;
    std::unique_ptr<MifFeature> current_;
    int currentId_ = 0;
};
