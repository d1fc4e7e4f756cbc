/*
 * Reads and writes a ".mif" file of objects together with the ".mid" file of their records, which
 * belong together by order alone. Opening for reading or appending parses the header into columns,
 * coordinate system and transform; a new pair gets its columns first, and its header goes out with
 * the first feature. Reading keeps the next object's line ready: preloadedId_ is the id of the
 * object whose line is current, or 0 when the next read has to rewind. Parts of a collection are
 * objects with ids of their own that share one record.
 */
#include "app/storage/mif/mif_pair.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/text/parse.h"

namespace {

// Runs of separators count as one, and a quoted string stays whole without its quotes. With
// blanks, parentheses, commas and tabs as separators, "PRICE Decimal(10,2)" gives PRICE, Decimal,
// 10 and 2. A null line gives no tokens.
std::vector<std::string> Tokens(const char* line, const char* separators) {
    std::vector<std::string> tokens;
    char** list = CSLTokenizeString2(line != nullptr ? line : "", separators, CSLT_HONOURSTRINGS);
    for (char** t = list; t != nullptr && *t != nullptr; ++t)
        tokens.emplace_back(*t);
    CSLDestroy(list);
    return tokens;
}

const char* SkipBlanks(const char* line) {
    while (*line == ' ' || *line == '\t')
        ++line;
    return line;
}

// Case does not matter, and what follows the word is left to the caller.
bool StartsWith(const char* line, const char* word) {
    return EQUALN(line, word, std::strlen(word));
}

// The file name without folder and extension names the layer.
std::string LayerName(const std::string& path) {
    // Only the last extension goes, and only from the name proper: "maps.old/roads.v2.mif" gives
    // roads.v2.
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

MifPair::MifPair() = default;

MifPair::~MifPair() {
    Close();
}

// The reference counted here is the pair's own. Close gives it back and deletes the definition
// only at zero, so features cloned from this pair, which count references too, can outlive it.
void MifPair::MakeDefinition() {
    if (definition_ != nullptr)
        return;
    definition_ = new OGRFeatureDefn(LayerName(mifPath_).c_str());
    definition_->Reference();
    SetDescription(definition_->GetName());
}

int MifPair::Open(const char* path, const char* access, bool quiet) {
    CPLErrorReset();
    // The .mid is opened last, so an open .mid stands for an open pair.
    if (mid_.IsOpen()) {
        CPLError(CE_Failure, CPLE_FileIO, "Open() failed: object already contains an open file");
        return -1;
    }
    const char* mode = nullptr;
    // Only two characters are compared, so "a+b" appends too, while a plain "a" is refused below.
    if (access != nullptr && EQUALN(access, "a+", 2)) {
        access_ = kAppend;
        mode = "a+";
    } else if (access != nullptr && (access[0] == 'r' || access[0] == 'R')) {
        access_ = kRead;
        mode = "r";
    } else if (access != nullptr && (access[0] == 'w' || access[0] == 'W')) {
        access_ = kWrite;
        mode = "w";
    } else {
        CPLError(CE_Failure, CPLE_FileIO, "Open() failed: access mode \"%s\" not supported",
                 access != nullptr ? access : "");
        return -1;
    }
    const std::string name = path != nullptr ? path : "";
    const size_t length = name.size();
    const std::string ending = length > 4 ? name.substr(length - 4) : std::string();
    if (length <= 4 || !(EQUAL(ending.c_str(), ".mid") || EQUAL(ending.c_str(), ".mif"))) {
        CPLError(CE_Failure, CPLE_FileIO, "Open() failed for %s: invalid filename extension", name.c_str());
        return -1;
    }
    // Either name of the pair may be given. The ending is rebuilt for both files in one case,
    // upper only when the whole given ending was: ROADS.MID opens ROADS.MIF and ROADS.MID, while
    // roads.Mif opens roads.mif and roads.mid.
    const bool upper = ending == ".MID" || ending == ".MIF";
    mifPath_ = name.substr(0, length - 4) + (upper ? ".MIF" : ".mif");
    midPath_ = mifPath_.substr(0, length - 4) + (upper ? ".MID" : ".mid");

    if (mif_.Open(mifPath_.c_str(), mode) != 0) {
        if (!quiet)
            CPLError(CE_Failure, CPLE_FileIO, "Unable to open %s.", mifPath_.c_str());
        Close();
        return -1;
    }
    if (mid_.Open(midPath_.c_str(), mode) != 0) {
        if (!quiet)
            CPLError(CE_Failure, CPLE_FileIO, "Unable to open %s.", midPath_.c_str());
        Close();
        return -1;
    }
    // An append parses the header as a read does, so that new features are written with the
    // version and delimiter the file already has.
    if (access_ == kRead || access_ == kAppend) {
        if (ParseMIDFile() != 0) {
            if (!quiet)
                CPLError(CE_Failure, CPLE_FileIO, "Failed parsing header in %s.", mifPath_.c_str());
            Close();
            return -1;
        }
    } else {
        version_ = "300";
        charset_ = "Neutral";
        delimiter_ = ",";
    }
    // Handed to the readers only now, because the header just parsed may have changed the
    // transform and the delimiter.
    mif_.SetTransform(xMultiplier_, yMultiplier_, xDisplacement_, yDisplacement_);
    mid_.SetTransform(xMultiplier_, yMultiplier_, xDisplacement_, yDisplacement_);
    mif_.SetDelimiter(delimiter_);
    mid_.SetDelimiter(delimiter_);
    return 0;
}

int MifPair::Close() {
    mif_.Close();
    mid_.Close();
    // The held feature goes first, since it counts a reference on the definition that is released
    // next.
    current_.reset();
    if (definition_ != nullptr && definition_->Dereference() == 0)
        delete definition_;
    definition_ = nullptr;
    if (reference_ != nullptr)
        reference_->Release();
    reference_ = nullptr;
    version_.clear();
    charset_.clear();
    unique_.clear();
    index_.clear();
    coordSys_.clear();
    hasCoordSys_ = false;
    columnTypes_.clear();
    indexed_.clear();
    unique_flags_.clear();
    currentId_ = 0;
    preloadedId_ = 0;
    preParsedCount_ = -1;
    boundsSet_ = false;
    return 0;
}

// A Char needs its width and a Decimal both width and precision. Without them, or with a type not
// listed here, no column is added and the false result makes ParseMIDFile give up on the whole
// header. Types without a size pass 0 and leave the width to AddFieldNative.
bool MifPair::ParseColumnLine(const char* line) {
    const std::vector<std::string> tokens = Tokens(line, " (),\t");
    if (tokens.size() < 2)
        return false;
    const char* type = tokens[1].c_str();
    const std::string& name = tokens[0];
    int result = -1;
    if (EQUAL(type, "char") && tokens.size() >= 3)
        result = AddFieldNative(name.c_str(), kMifColumnChar, text::Atoi(tokens[2].c_str()));
    else if (EQUAL(type, "integer"))
        result = AddFieldNative(name.c_str(), kMifColumnInteger, 0);
    else if (EQUAL(type, "smallint"))
        result = AddFieldNative(name.c_str(), kMifColumnSmallInt, 0);
    else if (EQUAL(type, "decimal") && tokens.size() >= 4)
        result = AddFieldNative(name.c_str(), kMifColumnDecimal, text::Atoi(tokens[2].c_str()),
                                text::Atoi(tokens[3].c_str()));
    else if (EQUAL(type, "float"))
        result = AddFieldNative(name.c_str(), kMifColumnFloat, 0);
    else if (EQUAL(type, "date"))
        result = AddFieldNative(name.c_str(), kMifColumnDate, 0);
    else if (EQUAL(type, "logical"))
        result = AddFieldNative(name.c_str(), kMifColumnLogical, 0);
    else if (EQUAL(type, "datetime"))
        result = AddFieldNative(name.c_str(), kMifColumnDateTime, 0);
    else if (EQUAL(type, "time"))
        result = AddFieldNative(name.c_str(), kMifColumnTime, 0);
    else if (EQUAL(type, "largeint"))
        result = AddFieldNative(name.c_str(), kMifColumnLargeInt, 0);
    return result == 0;
}

// Column numbers in the header count from 1: "1,3" sets flags[0] and flags[2]. Numbers outside the
// columns are passed over. The flags need their final size by now, so this runs after the columns
// have been added.
void MifPair::ApplyFlags(const std::string& list, std::vector<bool>& flags) {
    for (const std::string& token : Tokens(list.c_str(), " ,\t")) {
        const int column = text::Atoi(token.c_str());
        if (column >= 1 && column <= static_cast<int>(flags.size()))
            flags[static_cast<size_t>(column - 1)] = true;
    }
}

// Parses the header of the .mif, up to its Data line, into the fields of this class; the .mid is
// not touched. A line that is no keyword belongs to what came before it: a column definition while
// columnsLeft is above 0, else the continuation of an open CoordSys clause, else it is passed
// over. Returns -1 when a column cannot be parsed or there is no Data line.
int MifPair::ParseMIDFile() {
    MakeDefinition();
    if (access_ == kWrite) {
        CPLError(CE_Failure, CPLE_NotSupported, "ParseMIDFile() can be used only with Read access.");
        return -1;
    }
    bool inCoordSys = false;
    int columnsLeft = 0;
    const char* line = mif_.ReadLine();
    while (line != nullptr && !StartsWith(SkipBlanks(line), "DATA")) {
        const char* s = SkipBlanks(line);
        bool keyword = true;
        if (StartsWith(s, "VERSION")) {
            const std::vector<std::string> tokens = Tokens(s, " ()\t");
            if (tokens.size() == 2)
                version_ = tokens[1];
        } else if (StartsWith(s, "CHARSET")) {
            const std::vector<std::string> tokens = Tokens(s, " ()\t");
            if (tokens.size() == 2)
                charset_ = tokens[1];
        } else if (StartsWith(s, "DELIMITER")) {
            // Quotes protect the separators, so a tab given in quotes as the delimiter is kept
            // although a tab splits tokens here.
            const std::vector<std::string> tokens = Tokens(s, " ()\t");
            if (tokens.size() == 2)
                delimiter_ = tokens[1];
        } else if (StartsWith(s, "UNIQUE")) {
            // Kept as text for ApplyFlags, because the columns it numbers may not have been read
            // yet.
            unique_ = s + 6;
        } else if (StartsWith(s, "INDEX")) {
            index_ = s + 5;
        } else if (StartsWith(s, "COORDSYS")) {
            // The keyword and the blank after it take 9 characters. A bare keyword has 8, and s +
            // 9 would then lie past the end of the string.
            coordSys_ = std::strlen(s) > 9 ? std::string(s + 9) : std::string();
            hasCoordSys_ = true;
        } else if (StartsWith(s, "TRANSFORM")) {
            const std::vector<std::string> tokens = Tokens(s, " ,\t");
            if (tokens.size() == 5) {
                xMultiplier_ = CPLAtof(tokens[1].c_str());
                yMultiplier_ = CPLAtof(tokens[2].c_str());
                xDisplacement_ = CPLAtof(tokens[3].c_str());
                yDisplacement_ = CPLAtof(tokens[4].c_str());
                // A multiplier of 0 counts as 1, while a displacement of 0 stays: "Transform
                // 0,0,100,0" gives 1, 1, 100 and 0.
                if (xMultiplier_ == 0)
                    xMultiplier_ = 1;
                if (yMultiplier_ == 0)
                    yMultiplier_ = 1;
            }
        } else if (StartsWith(s, "COLUMNS")) {
            const std::vector<std::string> tokens = Tokens(s, " ()\t");
            if (tokens.size() == 2) {
                announcedColumns_ = text::Atoi(tokens[1].c_str());
                columnsLeft = announcedColumns_;
            }
        } else {
            keyword = false;
        }
        if (keyword) {
            // A CoordSys clause may run over several lines, so it stays open until the next
            // keyword.
            inCoordSys = StartsWith(s, "COORDSYS");
        } else if (columnsLeft > 0) {
            if (!ParseColumnLine(s)) {
                CPLError(CE_Failure, CPLE_FileIO, "Failed to parse field definition in file %s", mifPath_.c_str());
                return -1;
            }
            --columnsLeft;
        } else if (inCoordSys) {
            coordSys_ += " ";
            coordSys_ += s;
        }
        line = mif_.ReadLine();
    }
    if (line == nullptr || !StartsWith(SkipBlanks(line), "DATA")) {
        CPLError(CE_Failure, CPLE_FileIO, "DATA keyword not found in %s.  File may be corrupt.", mifPath_.c_str());
        return -1;
    }
    if (hasCoordSys_) {
        const std::vector<std::string> tokens = Tokens(coordSys_.c_str(), " ,()\t");
        // Parentheses and commas are separators, so "Bounds (-180, -90) (180, 90)" leaves four
        // tokens after the word, in the order x min, y min, x max, y max. The test on i + 4
        // demands all four. The text itself keeps its Bounds here, unlike in SetCoordSysText.
        for (size_t i = 0; i < tokens.size(); ++i)
            if (EQUAL(tokens[i].c_str(), "Bounds") && i + 4 < tokens.size()) {
                for (int k = 0; k < 4; ++k)
                    bounds_[k] = CPLAtof(tokens[i + 1 + static_cast<size_t>(k)].c_str());
                boundsSet_ = true;
                break;
            }
    }
    // Both lists wait until here because AddFieldNative adds one flag with each column.
    ApplyFlags(unique_, unique_flags_);
    ApplyFlags(index_, indexed_);
    // The first object's line becomes the current line; the first GetFeatureRef rewinds.
    for (line = mif_.ReadLine(); line != nullptr && !mif_.IsObjectLine(line);)
        line = mif_.ReadLine();
    return 0;
}

// Makes the first object's line the current line of the .mif and the first record that of the
// .mid, the position from which SeekFeature walks. A COLLECTION line passed on the way leaves its
// count of parts in the reader.
void MifPair::PositionAfterData() {
    mif_.Rewind();
    const char* line = mif_.ReadLine();
    while (line != nullptr && !StartsWith(SkipBlanks(line), "DATA"))
        line = mif_.ReadLine();
    if (line != nullptr)
        for (line = mif_.ReadLine(); line != nullptr && !mif_.IsObjectLine(line);)
            line = mif_.ReadLine();
    mid_.Rewind();
    mid_.ReadLine();
}

void MifPair::ResetReading() {
    PositionAfterData();
    current_.reset();
    // Object 1 is now the preloaded one, and no feature has been returned yet.
    currentId_ = 0;
    preloadedId_ = 1;
}

// Goes on from the feature read last, whether by this call or by GetFeatureRef. The caller gets a
// clone of its own, since the pair replaces current_ at the next read.
OGRFeature* MifPair::GetNextFeature() {
    const int id = GetNextFeatureId(currentId_);
    MifFeature* feature = id > 0 ? GetFeatureRef(id) : nullptr;
    return feature != nullptr ? feature->Ogr().Clone() : nullptr;
}

// Built at the first request and kept until Close or a change of the coordinate system; the pair
// owns it. A text that cannot be imported gives null and is tried again at the next call.
OGRSpatialReference* MifPair::GetSpatialRef() {
    if (reference_ == nullptr && hasCoordSys_) {
        auto* reference = new OGRSpatialReference();
        // Keeps x as longitude or easting and y as latitude or northing, whatever axis order the
        // system's authority defines.
        reference->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        if (reference->importFromMICoordSys(coordSys_.c_str()) == OGRERR_NONE)
            reference_ = reference;
        else
            reference->Release();
    }
    return reference_;
}

const char* MifPair::GetTableTitle() const {
    return definition_ != nullptr ? definition_->GetName() : "";
}

int MifPair::CountFeatures(bool& homogeneous) {
    homogeneous = true;
    int count = 0;
    mif_.Rewind();
    const char* line = mif_.ReadLine();
    while (line != nullptr && !StartsWith(SkipBlanks(line), "DATA"))
        line = mif_.ReadLine();
    points_ = lines_ = regions_ = texts_ = 0;
    std::string first;
    if (line != nullptr)
        for (line = mif_.ReadLine(); line != nullptr; line = mif_.ReadLine()) {
            if (!mif_.IsObjectLine(line))
                continue;
            std::string upper = MifFirstWord(line);
            if (count == 0) {
                first = upper;
            } else if (homogeneous && upper.compare(0, 3, first, 0, 3) != 0) {
                // Types are compared with the first object's by their first three letters. LINE
                // and PLINE differ there (LIN, PLI) but both contain LINE, so they count as one
                // kind, and a REGION after a first PLINE is accepted too.
                const bool bothLines =
                    first.find("LINE") != std::string::npos && upper.find("LINE") != std::string::npos;
                const bool plineRegion =
                    first.find("PLIN") != std::string::npos && upper.find("REGI") != std::string::npos;
                if (!bothLines && !plineRegion)
                    homogeneous = false;
            }
            ++count;
        }
    PositionAfterData();
    return count;
}

// Makes object id the current line of the .mif and its record that of the .mid, ids counting from
// 1. Reading in order finds the object already preloaded and returns at once; a later one is
// reached by walking over the objects between, an earlier one only from the start. Returns -1 when
// the file ends first.
int MifPair::SeekFeature(int id) {
    if (id < 1)
        return -1;
    if (id == preloadedId_)
        return 0;
    // Behind the preloaded object (also the current one again, or any at the end) means rewinding.
    if (id < preloadedId_ || preloadedId_ == 0 || currentId_ == 0)
        ResetReading();
    bool first = true;
    while (preloadedId_ < id) {
        // The preloaded object is then the last part of its collection, and stepping off it ends
        // the collection.
        if (first && mif_.GetPendingParts() == 1)
            mif_.SetPendingParts(0);
        first = false;
        if (AdvanceFeature() != 0)
            return -1;
        if (preloadedId_ < id) {
            const int pending = mif_.GetPendingParts();
            if (pending > 1) {
                // The next part shares this record, so the .mid goes back to its start and the
                // next ReadLine gives it again. For a COLLECTION of 3 followed by a single object,
                // a walk from 1 to 4 keeps record 1 at the first step, rereads it for object 3
                // with the count down to 1, then clears the count and reads record 2 for object 4.
                mid_.Seek(mid_.GetCurrentLineOffset(), SEEK_SET);
                mif_.SetPendingParts(pending - 1);
            } else if (pending == 1) {
                mif_.SetPendingParts(0);
            }
        }
    }
    return preloadedId_ == id ? 0 : -1;
}

// Moves one object on and brings the record along. When object 1 opens a collection, the step to
// object 2 leaves the .mid where it is and only counts a part off. On later steps of a walk
// SeekFeature has already turned the .mid back to a shared record, so a line is read whether the
// record is shared or new.
int MifPair::AdvanceFeature() {
    const char* line = mif_.ReadLine();
    while (line != nullptr && !mif_.IsObjectLine(line))
        line = mif_.ReadLine();
    if (line == nullptr)
        return -1;
    if (preloadedId_ > 1 || mif_.GetPendingParts() < 2)
        mid_.ReadLine();
    else
        mif_.SetPendingParts(mif_.GetPendingParts() - 1);
    ++preloadedId_;
    return 0;
}

// Reads object id and its record into a feature that the pair owns: the pointer holds until the
// next GetFeatureRef, ResetReading or Close. The object's first word picks the class, and the
// record is read before the geometry. Null means the wrong access mode, a closed pair, an id out
// of range or an object that cannot be parsed.
MifFeature* MifPair::GetFeatureRef(int id) {
    if (access_ != kRead && access_ != kAppend) {
        CPLError(CE_Failure, CPLE_NotSupported, "GetFeatureRef() can be used only with Read access.");
        return nullptr;
    }
    if (!mid_.IsOpen()) {
        CPLError(CE_Failure, CPLE_NotSupported, "GetFeatureRef() failed: file is not opened!");
        return nullptr;
    }
    if (SeekFeature(id) != 0) {
        CPLError(CE_Failure, CPLE_IllegalArg, "GetFeatureRef() failed: invalid feature id %d", id);
        return nullptr;
    }
    current_.reset();
    // Set before parsing, so that GetNextFeature asks for the following id even when this object
    // fails.
    currentId_ = preloadedId_;

    const char* line = mif_.GetCurrentLine();
    const std::string word = MifFirstWord(line);
    MifObjectClass objectClass = kMifNone;
    if (word == "POINT") {
        if (Tokens(line, " \t").size() != 3) {
            CPLError(CE_Failure, CPLE_NotSupported, "GetFeatureRef() failed: invalid point line: '%s'", line);
            return nullptr;
        }
        // The kind of point shows only in the Symbol line after it, so the point's own line is
        // saved before the reader moves on.
        mif_.SaveLine(line);
        objectClass = kMifPoint;
        const char* next = mif_.ReadLine();
        const std::vector<std::string> tokens = Tokens(next, " ,()\t");
        if (!tokens.empty() && EQUALN(tokens[0].c_str(), "SYMBOL", 6)) {
            // The keyword counts as a token: "Symbol (34,255,12)" has 4 and is a plain point, one
            // with four values has 5 and one with six has 7. A font name in quotes is a single
            // token even with blanks in it. A point without a Symbol line stays plain.
            if (tokens.size() == 4)
                objectClass = kMifPoint;
            else if (tokens.size() == 5)
                objectClass = kMifCustomPoint;
            else if (tokens.size() == 7)
                objectClass = kMifFontPoint;
            else {
                CPLError(CE_Failure, CPLE_NotSupported, "GetFeatureRef() failed: invalid symbol line: '%s'", next);
                return nullptr;
            }
        }
    } else if (word == "LINE" || word == "PLINE") {
        objectClass = kMifPolyline;
    } else if (word == "REGION") {
        objectClass = kMifRegion;
    } else if (word == "ARC") {
        objectClass = kMifArc;
    } else if (word == "TEXT") {
        objectClass = kMifText;
    } else if (word == "RECT" || word == "ROUNDRECT") {
        objectClass = kMifRectangle;
    } else if (word == "ELLIPSE") {
        objectClass = kMifEllipse;
    } else if (word == "MULTIPOINT") {
        objectClass = kMifMultiPoint;
    } else if (word == "NONE") {
        objectClass = kMifNone;
    } else if (!word.empty()) {
        CPLError(CE_Failure, CPLE_NotSupported, "Error during reading, unknown type %s.", word.c_str());
        return nullptr;
    } else {
        // A line without a first word gives null without raising an error.
        return nullptr;
    }

    auto feature = std::make_unique<MifFeature>(objectClass, definition_);
    // The feature takes the count of parts before it is cleared. A count of 1 marks the last part
    // and must not carry over to the object after it.
    feature->SetCollectionParts(mif_.GetPendingParts());
    if (mif_.GetPendingParts() == 1)
        mif_.SetPendingParts(0);
    feature->ReadRecord(mid_, mif_, readValues_);
    if (feature->ReadGeometry(mif_, version_) != 0) {
        CPLError(CE_Failure, CPLE_NotSupported, "Error during reading Geometry.");
        return nullptr;
    }
    // ReadGeometry has read on to the next object's line, or to the end of the file. At the end
    // the id becomes 0, which makes the next SeekFeature rewind.
    if (mif_.GetCurrentLine() != nullptr)
        ++preloadedId_;
    else
        preloadedId_ = 0;
    feature->Ogr().SetFID(currentId_);
    current_ = std::move(feature);
    return current_.get();
}

int MifPair::GetColumnType(int column) const {
    if (column < 0 || column >= static_cast<int>(columnTypes_.size()))
        return 0;
    return columnTypes_[static_cast<size_t>(column)];
}

int MifPair::SetBounds(double xMin, double yMin, double xMax, double yMax) {
    if (access_ != kWrite) {
        CPLError(CE_Failure, CPLE_NotSupported, "SetBounds() can be used only with Write access.");
        return -1;
    }
    // WriteMIFHeader puts the bounds behind the coordinate system, so they reach the file only
    // when set before the first feature and with a coordinate system present.
    bounds_[0] = xMin;
    bounds_[1] = yMin;
    bounds_[2] = xMax;
    bounds_[3] = yMax;
    boundsSet_ = true;
    return 0;
}

// Adds a column to the definition and, at the same index, to columnTypes_, indexed_ and
// unique_flags_; these stay parallel because each failure returns before the first of them grows.
// For a new pair the columns are fixed once the header is written, as the file then already lists
// them.
int MifPair::AddFieldNative(const char* name, int type, int width, int decimals, bool indexed, bool unique) {
    if (access_ == kWrite && headerWritten_) {
        CPLError(CE_Failure, CPLE_NotSupported,
                 "AddFieldNative() must be called after opening a new dataset, but before writing the first "
                 "feature to it.");
        return -1;
    }
    const std::string given = name != nullptr ? name : "";
    if (width > 254) {
        CPLError(CE_Warning, CPLE_IllegalArg, "Invalid size (%d) for field '%s'.  Size must be 254 or less.", width,
                 given.c_str());
        width = 254;
    }
    // A width of 0 asks for the default, so a Char without a width becomes Char(254) and a Decimal
    // gets 20.
    if (width == 0)
        width = type == kMifColumnDecimal ? 20 : 254;
    MakeDefinition();

    std::string cleaned = given;
    if (cleaned.size() > 31) {
        cleaned.resize(31);
        CPLError(CE_Warning, CPLE_IllegalArg,
                 "Field name '%s' is longer than the max of 31 characters. '%s' will be used instead.", given.c_str(),
                 cleaned.c_str());
    }
    const std::string cut = cleaned;
    bool replaced = false;
    // Works on single bytes: letters, digits, the underscore and bytes from 192 up pass, and each
    // other byte becomes an underscore, so "Unit price (m)" turns into Unit_price__m_. The cut to
    // 31 has been made before, and replacing does not change the length.
    for (char& c : cleaned) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (!((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_' || b >= 192)) {
            c = '_';
            replaced = true;
        }
    }
    if (replaced)
        CPLError(CE_Warning, CPLE_IllegalArg, "Field name '%s' contains invalid characters. '%s' will be used instead.",
                 cut.c_str(), cleaned.c_str());

    // Starts as a string: dates, times, Logical and LargeInt keep that type and only get a width.
    OGRFieldDefn field(cleaned.c_str(), OFTString);
    switch (type) {
    case kMifColumnChar:
        field.SetWidth(width);
        break;
    case kMifColumnInteger:
    case kMifColumnSmallInt:
        field.SetType(OFTInteger);
        break;
    case kMifColumnDecimal:
        field.SetType(OFTReal);
        field.SetWidth(width);
        field.SetPrecision(decimals);
        break;
    case kMifColumnFloat:
        field.SetType(OFTReal);
        break;
    case kMifColumnDate:
        field.SetWidth(10);
        break;
    case kMifColumnLogical:
        field.SetWidth(1);
        break;
    case kMifColumnDateTime: // YYYYMMDDhhmmssmmm
        field.SetWidth(17);
        break;
    case kMifColumnTime: // hhmmssmmm
        field.SetWidth(9);
        break;
    case kMifColumnLargeInt:
        // Room for the longest signed 64-bit value, 19 digits and a minus sign.
        field.SetWidth(20);
        break;
    default:
        CPLError(CE_Failure, CPLE_NotSupported, "Unsupported type for field %s", cleaned.c_str());
        return -1;
    }
    definition_->AddFieldDefn(&field);
    columnTypes_.push_back(type);
    indexed_.push_back(indexed);
    unique_flags_.push_back(unique);
    return 0;
}

// Returns 1 on success and 0 on failure, unlike SetCoordSysText, where 0 is success. A system that
// cannot be expressed leaves the present one as it was.
int MifPair::SetCoordSysFromSpatialRef(const OGRSpatialReference& reference) {
    char* text = nullptr;
    if (reference.exportToMICoordSys(&text) != OGRERR_NONE || text == nullptr || *text == '\0') {
        CPLFree(text);
        return 0;
    }
    coordSys_ = text;
    hasCoordSys_ = true;
    CPLFree(text);
    // Dropped so that GetSpatialRef builds it again from the new text.
    if (reference_ != nullptr)
        reference_->Release();
    reference_ = nullptr;
    return 1;
}

// Takes the clause with or without its keyword. Bounds move out of the text into bounds_, because
// WriteMIFHeader adds them itself and would otherwise write them twice: "CoordSys Earth Projection
// 1, 104 Bounds (-180, -90) (180, 90)" leaves "Earth Projection 1, 104". A text without Bounds
// keeps those set earlier.
int MifPair::SetCoordSysText(const char* coordSys) {
    std::string textIn = SkipBlanks(coordSys != nullptr ? coordSys : "");
    if (StartsWith(textIn.c_str(), "COORDSYS"))
        textIn = SkipBlanks(textIn.c_str() + 8);
    const std::vector<std::string> tokens = Tokens(textIn.c_str(), " ,()\t");
    for (size_t i = 0; i < tokens.size(); ++i)
        if (EQUAL(tokens[i].c_str(), "Bounds") && i + 4 < tokens.size()) {
            for (int k = 0; k < 4; ++k)
                bounds_[k] = CPLAtof(tokens[i + 1 + static_cast<size_t>(k)].c_str());
            boundsSet_ = true;
            const size_t at = CPLString(textIn).ifind("Bounds");
            if (at != std::string::npos)
                textIn.erase(at);
            while (!textIn.empty() && textIn.back() == ' ')
                textIn.pop_back();
            break;
        }
    coordSys_ = textIn;
    hasCoordSys_ = true;
    if (reference_ != nullptr)
        reference_->Release();
    reference_ = nullptr;
    return 0;
}

// Writes the header in the form ParseMIDFile reads back. The write stands before "&& ok" in each
// statement, so the remaining lines are still tried after one has failed; the failure shows in the
// result, and SetFeature then cuts the file back.
int MifPair::WriteMIFHeader() {
    if (access_ != kWrite) {
        CPLError(CE_Failure, CPLE_NotSupported, "WriteMIFHeader() can be used only with Write access.");
        return -1;
    }
    if (definition_ == nullptr || definition_->GetFieldCount() < 1) {
        CPLError(CE_Failure, CPLE_NotSupported, "File %s must contain at least 1 attribute field.", mifPath_.c_str());
        return -1;
    }
    headerWritten_ = true;
    bool ok = mif_.WriteLine("Version %s", version_.c_str());
    ok = mif_.WriteLine("Charset \"%s\"", charset_.c_str()) && ok;
    ok = mif_.WriteLine("Delimiter \"%s\"", delimiter_.c_str()) && ok;
    auto list = [&](const char* keyword, const std::vector<bool>& flags) {
        std::string line;
        // Flags 1, 0, 1 give "Unique 1,3": the keyword goes before the first number only, and
        // without a set flag there is no line.
        for (size_t i = 0; i < flags.size(); ++i)
            if (flags[i])
                line += (line.empty() ? keyword : std::string(",")) + std::to_string(i + 1);
        if (!line.empty())
            ok = mif_.WriteLine("%s", line.c_str()) && ok;
    };
    list("Unique ", unique_flags_);
    list("Index  ", indexed_);
    if (hasCoordSys_) {
        if (boundsSet_)
            ok = mif_.WriteLine("CoordSys %s Bounds (%.16g, %.16g) (%.16g, %.16g)", coordSys_.c_str(), bounds_[0],
                                bounds_[1], bounds_[2], bounds_[3]) &&
                 ok;
        else
            ok = mif_.WriteLine("CoordSys %s", coordSys_.c_str()) && ok;
    }
    // ParseMIDFile counts down from this number while it reads the definitions, so it has to match
    // the lines written below.
    ok = mif_.WriteLine("Columns %d", definition_->GetFieldCount()) && ok;
    for (int i = 0; i < definition_->GetFieldCount(); ++i) {
        const OGRFieldDefn* field = definition_->GetFieldDefn(i);
        const char* name = field->GetNameRef();
        switch (GetColumnType(i)) {
        case kMifColumnChar:
            ok = mif_.WriteLine("  %s Char(%d)", name, field->GetWidth()) && ok;
            break;
        case kMifColumnInteger:
            ok = mif_.WriteLine("  %s Integer", name) && ok;
            break;
        case kMifColumnSmallInt:
            ok = mif_.WriteLine("  %s SmallInt", name) && ok;
            break;
        case kMifColumnDecimal:
            ok = mif_.WriteLine("  %s Decimal(%d,%d)", name, field->GetWidth(), field->GetPrecision()) && ok;
            break;
        case kMifColumnFloat:
            ok = mif_.WriteLine("  %s Float", name) && ok;
            break;
        case kMifColumnDate:
            ok = mif_.WriteLine("  %s Date", name) && ok;
            break;
        case kMifColumnLogical:
            ok = mif_.WriteLine("  %s Logical", name) && ok;
            break;
        case kMifColumnDateTime:
            ok = mif_.WriteLine("  %s DateTime", name) && ok;
            break;
        case kMifColumnTime:
            ok = mif_.WriteLine("  %s Time", name) && ok;
            break;
        case kMifColumnLargeInt:
            ok = mif_.WriteLine("  %s LargeInt", name) && ok;
            break;
        default:
            ok = false;
            break;
        }
    }
    ok = mif_.WriteLine("Data") && ok;
    ok = mif_.WriteLine("%s", "") && ok;
    return ok ? 0 : -1;
}

// Replaces the columns by copies of those in the given definition. Types come from columnTypes,
// which needs one entry a field, or else from the field itself: integers become Integer, reals
// Float and every other type Char. Names and widths go through AddFieldNative and are cleaned and
// limited there.
int MifPair::SetFeatureDefn(OGRFeatureDefn* definition, const int* columnTypes) {
    if (access_ == kWrite && headerWritten_) {
        CPLError(CE_Failure, CPLE_NotSupported,
                 "SetFeatureDefn() must be called after opening a new dataset, but before writing the first "
                 "feature to it.");
        return -1;
    }
    if (definition == nullptr)
        return -1;
    if (definition_ != nullptr && definition_->Dereference() == 0)
        delete definition_;
    definition_ = nullptr;
    columnTypes_.clear();
    indexed_.clear();
    unique_flags_.clear();
    MakeDefinition();
    for (int i = 0; i < definition->GetFieldCount(); ++i) {
        const OGRFieldDefn* field = definition->GetFieldDefn(i);
        int type = kMifColumnChar;
        if (columnTypes != nullptr)
            type = columnTypes[i];
        else if (field->GetType() == OFTInteger)
            type = kMifColumnInteger;
        else if (field->GetType() == OFTReal)
            type = kMifColumnFloat;
        if (AddFieldNative(field->GetNameRef(), type, field->GetWidth(), field->GetPrecision()) != 0)
            return -1;
    }
    return 0;
}

// Appends one feature to both files and returns its number, or -1 on failure. Only an id of -1 is
// accepted, as features cannot be replaced in place. The number counts the features written
// through this object, not those an appended file already held.
int MifPair::SetFeature(MifFeature* feature, int id) {
    if (access_ != kWrite && access_ != kAppend) {
        CPLError(CE_Failure, CPLE_NotSupported, "SetFeature() can be used only with Write access.");
        return -1;
    }
    if (id != -1) {
        CPLError(CE_Failure, CPLE_NotSupported, "SetFeature(): random access not implemented yet.");
        return -1;
    }
    if (!mid_.IsOpen()) {
        CPLError(CE_Failure, CPLE_NotSupported, "SetFeature() failed: file is not opened!");
        return -1;
    }
    if (feature == nullptr)
        return -1;
    // A failed write (a full disk) would leave half an object behind, after which the pair no
    // longer parses: both files go back to these sizes.
    const int64_t mifSize = mif_.WriteOffset();
    const int64_t midSize = mid_.WriteOffset();
    const bool hadHeader = headerWritten_;
    auto undo = [&] {
        mif_.Truncate(mifSize);
        mid_.Truncate(midSize);
        // With its lines cut off again, the header has to be written anew by the next feature.
        headerWritten_ = hadHeader;
    };
    if (access_ == kWrite && !headerWritten_) {
        // A pair that was given no columns takes over those of its first feature.
        if (definition_ == nullptr && SetFeatureDefn(feature->Ogr().GetDefnRef(), nullptr) != 0)
            return -1;
        if (WriteMIFHeader() != 0) {
            undo();
            return -1;
        }
    }
    const int written = lastWrittenId_ + 1;
    if (feature->WriteGeometry(mif_, version_) != 0) {
        undo();
        CPLError(CE_Failure, CPLE_FileIO, "Failed writing geometry for feature id %d in %s", written, mifPath_.c_str());
        return -1;
    }
    if (feature->WriteRecord(mid_) != 0) {
        undo();
        CPLError(CE_Failure, CPLE_FileIO, "Failed writing attributes for feature id %d in %s", written,
                 mifPath_.c_str());
        return -1;
    }
    // An append reaches the system before the call returns, the record first: a program stopped
    // between the two writes leaves a record without its object, which the storage drops before
    // its next append, rather than an object that would take the next append's record. The first feature of a new
    // pair is handed over too, so that a failed write is seen and undone; a bulk write of a new
    // pair finds its errors when its buffers fill and when it is flushed as a whole.
    if ((access_ == kAppend || written == 0) && !(mid_.Flush(false) && mif_.Flush(false))) {
        undo();
        CPLError(CE_Failure, CPLE_FileIO, "Failed writing feature id %d in %s", written, mifPath_.c_str());
        return -1;
    }
    // Moves on only after both writes, so the number of an undone feature is given out again.
    lastWrittenId_ = written;
    // Reading goes back to the first object on its next call (not now: appends come in runs).
    if (access_ == kAppend) {
        preloadedId_ = 0;
        currentId_ = 0;
    }
    return written;
}

bool MifPair::Flush(bool toDisk) {
    // Two statements, so that the .mid is flushed even when the .mif fails.
    const bool mif = mif_.Flush(toDisk);
    const bool mid = mid_.Flush(toDisk);
    return mif && mid;
}

int MifPair::GetNextFeatureId(int previous) {
    if (access_ != kRead && access_ != kAppend) {
        CPLError(CE_Failure, CPLE_NotSupported, "GetNextFeatureId() can be used only with Read access.");
        return -1;
    }
    // Before the first read the answer is 1 without counting, also for a file without objects,
    // where GetFeatureRef then returns null.
    if (previous <= 0)
        return 1;
    bool homogeneous = true;
    if (preParsedCount_ < 0)
        preParsedCount_ = CountFeatures(homogeneous);
    // Ids run from 1 to the count: with 3 objects, 2 leads to 3, and 3 to -1.
    return previous < preParsedCount_ ? previous + 1 : -1;
}

// Reads the whole .mif once for the number of objects, the counts by kind and the extent, which
// the calls below hand out. Once it has run, further calls return at once, as does a call on a
// pair opened for writing.
void MifPair::PreParse() {
    if (preParsed_ || !mif_.IsOpen() || access_ == kWrite)
        return;
    mif_.Rewind();
    const char* line = mif_.ReadLine();
    while (line != nullptr && !StartsWith(SkipBlanks(line), "DATA"))
        line = mif_.ReadLine();
    int count = 0;
    points_ = lines_ = regions_ = texts_ = 0;
    std::string object;
    auto widen = [&](const std::string& x, const std::string& y) {
        // For version 1 the sign of x is turned before the transform applies. The first point sets
        // the extent instead of widening it, so no start value such as 0, 0 gets into it.
        const double vx = mif_.TransformX(version_ == "1" ? -CPLAtof(x.c_str()) : CPLAtof(x.c_str()));
        const double vy = mif_.TransformY(CPLAtof(y.c_str()));
        if (!extentSet_) {
            extent_.MinX = extent_.MaxX = vx;
            extent_.MinY = extent_.MaxY = vy;
            extentSet_ = true;
        } else {
            extent_.Merge(vx, vy);
        }
    };
    if (line != nullptr)
        for (line = mif_.ReadLine(); line != nullptr; line = mif_.ReadLine()) {
            const std::vector<std::string> tokens = Tokens(line, " \t");
            if (mif_.IsObjectLine(line)) {
                ++count;
                object = MifFirstWord(line);
                // An object that is none of the other kinds but has four numbers on its own line,
                // such as LINE or RECT, makes 5 tokens and is counted among the lines.
                if (object == "POINT" || object == "MULTIPOINT")
                    ++points_;
                else if (object == "REGION")
                    ++regions_;
                else if (object == "TEXT")
                    ++texts_;
                else if (object == "PLINE" || tokens.size() == 5)
                    ++lines_;
                if (object == "POINT" && tokens.size() == 3)
                    widen(tokens[1], tokens[2]);
                else if (tokens.size() == 5 && object != "TEXT") {
                    // Two end points or opposite corners on the object's own line. TEXT is left
                    // out because its corners stand on a line of their own, handled below.
                    widen(tokens[1], tokens[2]);
                    widen(tokens[3], tokens[4]);
                }
            } else if ((object == "PLINE" || object == "REGION") && tokens.size() == 2 &&
                       std::strchr("-.0123456789", tokens[0][0]) != nullptr) {
                // A vertex line has two tokens and starts like a number. The second test keeps out
                // clauses such as "Pen (1,2,0)", which also split in two here; a line with only a
                // vertex count has one token.
                widen(tokens[0], tokens[1]);
            } else if (object == "TEXT" && tokens.size() == 4) {
                widen(tokens[0], tokens[1]);
                widen(tokens[2], tokens[3]);
            }
        }
    preParsedCount_ = count;
    PositionAfterData();
    preParsed_ = true;
}

GIntBig MifPair::GetFeatureCount(int force) {
    // Without force the file is not scanned, and -1 says that the count is not known. Parts of a
    // collection count one by one.
    if (!preParsed_ && force)
        PreParse();
    return preParsed_ ? preParsedCount_ : -1;
}

OGRErr MifPair::GetExtent(OGREnvelope* extent, int force) {
    if (!preParsed_ && force)
        PreParse();
    // Fails also after a scan that found no coordinates.
    if (!preParsed_ || !extentSet_ || extent == nullptr)
        return OGRERR_FAILURE;
    *extent = extent_;
    return OGRERR_NONE;
}

int MifPair::TestCapability(const char* capability) {
    if (EQUAL(capability, OLCRandomRead) || EQUAL(capability, OLCSequentialWrite))
        return TRUE;
    // Count and extent are quick only once PreParse has stored them.
    if (EQUAL(capability, OLCFastFeatureCount) || EQUAL(capability, OLCFastGetExtent))
        return preParsed_ ? TRUE : FALSE;
    return FALSE;
}

// Gives the Bounds of the coordinate system when there are any. Otherwise force asks for the
// extent of the data in their place, which may take a scan of the whole file. Returns -1, with the
// outputs untouched, when neither is to be had.
int MifPair::GetCoordSysBounds(double& xMin, double& yMin, double& xMax, double& yMax, bool force) {
    if (!boundsSet_) {
        if (!force)
            return -1;
        PreParse();
        if (!extentSet_)
            return -1;
        xMin = extent_.MinX;
        yMin = extent_.MinY;
        xMax = extent_.MaxX;
        yMax = extent_.MaxY;
        return 0;
    }
    xMin = bounds_[0];
    yMin = bounds_[1];
    xMax = bounds_[2];
    yMax = bounds_[3];
    return 0;
}

int MifPair::CountFeaturesByType(int& points, int& lines, int& regions, int& texts, bool force) {
    if (!preParsed_ && force)
        PreParse();
    if (!preParsed_) {
        points = lines = regions = texts = 0;
        return -1;
    }
    points = points_;
    lines = lines_;
    regions = regions_;
    texts = texts_;
    return 0;
}

// Columns count from 0 here, where the lists in the header count from 1; outside the range the
// answer is false.
bool MifPair::IsColumnIndexed(int column) const {
    return column >= 0 && column < static_cast<int>(indexed_.size()) && indexed_[static_cast<size_t>(column)];
}

bool MifPair::IsColumnUnique(int column) const {
    return column >= 0 && column < static_cast<int>(unique_flags_.size()) && unique_flags_[static_cast<size_t>(column)];
}

// The flag reaches the file through WriteMIFHeader, so for a new pair it has to be set after the
// column is added and before the first feature.
int MifPair::SetColumnIndexed(int column, bool indexed) {
    if (column < 0 || column >= static_cast<int>(indexed_.size()))
        return -1;
    indexed_[static_cast<size_t>(column)] = indexed;
    return 0;
}
