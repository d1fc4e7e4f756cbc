/*
 * Turns one text object and one text record into an OGR geometry and field values, and back again.
 * ReadGeometry chooses its branch by the object class set at construction and pulls coordinates
 * through NumberReader, which advances the shared .mif whenever its line runs out. The position of
 * that file is therefore state that reader and caller share, and the style loop at the end depends
 * on knowing whether the current line was already consumed. Writing goes through Writer, which
 * undoes the coordinate transform and remembers a failed write. Failures are reported as -1 or
 * false, and a geometry built halfway is freed.
 */
#include "app/storage/mif/mif_feature.h"

#include <cpl_conv.h>
#include <cpl_string.h>
#include <ogr_geometry.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/text/format.h"
#include "platform/text/parse.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Arcs, ellipses and rounded corners get one vertex every this many degrees, plus their end.
constexpr double kArcStepDegrees = 2.0;

// Empty tokens are dropped and a quoted string stays one token without its quotes, so "Pen
// (1,2,0)" split at blanks, commas and brackets gives Pen, 1, 2, 0. A null line gives an empty
// list, which callers treat as missing data.
std::vector<std::string> Tokens(const char* line, const char* separators) {
    std::vector<std::string> tokens;
    if (line == nullptr)
        return tokens;
    char** list = CSLTokenizeString2(line, separators, CSLT_HONOURSTRINGS);
    for (char** t = list; t != nullptr && *t != nullptr; ++t)
        tokens.emplace_back(*t);
    // The list belongs to this function; its strings have been copied by now.
    CSLDestroy(list);
    return tokens;
}

// Pulls the numbers of an object from its lines: first those left on the object line, then line
// by line. A line that does not begin with a number (the next object, a style clause) ends the
// object's data and stays the current line.
class NumberReader {
public:
    // Skipping words steps over the keywords before the numbers: one for "Region 2", two for
    // "PLINE MULTIPLE 2". With a null first line the reader starts out empty, so its first Next
    // fetches a fresh line from the file.
    NumberReader(MifTextFile& mif, const char* first, int skipWords, bool negateX) : mif_(&mif), negateX_(negateX) {
        line_ = first != nullptr ? first : "";
        for (int i = 0; i < skipWords; ++i) {
            SkipBlanks();
            while (pos_ < line_.size() && line_[pos_] != ' ' && line_[pos_] != '\t')
                ++pos_;
        }
    }

    bool Next(double& value) {
        SkipBlanks();
        // Blank lines are passed over, so an object's numbers may be spread over lines in any
        // grouping. The end of the file returns false without setting held_, because there is no
        // line to keep.
        while (pos_ >= line_.size()) {
            const char* line = mif_->ReadLine();
            if (line == nullptr)
                return false;
            line_ = line;
            pos_ = 0;
            SkipBlanks();
            if (pos_ >= line_.size())
                continue;
            if (!ParseAt(value)) {
                held_ = true; // the next object or a style clause: it stays the current line
                return false;
            }
            return Take(value);
        }
        // A word that is not a number in the middle of a line fails without setting held_: that
        // line has already been partly used as data, so the caller must move past it.
        return ParseAt(value) && Take(value);
    }

    // The upper bound is the largest int, which keeps the cast defined. A fraction is cut off, so
    // 3.7 counts as 3, and zero is accepted.
    bool NextCount(int& count) {
        double value = 0;
        if (!Next(value) || value < 0 || value > 2147483647.0)
            return false;
        count = static_cast<int>(value);
        return true;
    }

    // The sign flip works on the number as stored and so comes before the transform; Writer::X
    // undoes the two in the opposite order. On failure x and y may hold half-read values and must
    // not be used.
    bool NextXY(double& x, double& y) {
        if (!Next(x) || !Next(y))
            return false;
        if (negateX_)
            x = -x;
        x = mif_->TransformX(x);
        y = mif_->TransformY(y);
        return true;
    }

    // Whether the reader stopped on a line that is not its object's data.
    bool Held() const { return held_; }

private:
    void SkipBlanks() {
        while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t'))
            ++pos_;
    }
    // Reads the number at the position without moving past it.
    bool ParseAt(double& value) {
        // StrToD reports where it stopped; an end equal to the start means that no number was
        // there. The end is kept in end_ for Take, so a failed parse leaves pos_ where it was.
        const char* start = line_.c_str() + pos_;
        const char* end = nullptr;
        value = text::StrToD(start, &end);
        if (end == start)
            return false;
        end_ = static_cast<size_t>(end - line_.c_str());
        return true;
    }
    // Must follow a successful ParseAt, which set end_. Characters glued to the number are dropped
    // with it, so "5abc" yields 5, and infinities and NaN are consumed but reported as a failure.
    bool Take(double value) {
        pos_ = end_;
        while (pos_ < line_.size() && line_[pos_] != ' ' && line_[pos_] != '\t')
            ++pos_;
        return std::isfinite(value);
    }

    MifTextFile* mif_;
    bool negateX_;
    std::string line_;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool held_ = false;
};

// The coordinates are kept as two parallel arrays because OGR's setPoints takes x and y
// separately; Add keeps them equally long.
struct Points {
    std::vector<double> x, y;
    void Add(double px, double py) {
        x.push_back(px);
        y.push_back(py);
    }
    int Count() const { return static_cast<int>(x.size()); }
};

// Points are appended one by one as they are read, so a huge count in a damaged file reserves no
// memory in advance and simply fails when the numbers run out.
bool ReadPoints(NumberReader& reader, int count, Points& points) {
    for (int i = 0; i < count; ++i) {
        double x = 0, y = 0;
        if (!reader.NextXY(x, y))
            return false;
        points.Add(x, y);
    }
    return true;
}

// The caller owns the returned curve and has to hand it to a geometry or feature that takes
// ownership.
template <class Curve> Curve* MakeCurve(const Points& points) {
    auto* curve = new Curve();
    curve->setPoints(points.Count(), points.x.data(), points.y.data());
    return curve;
}

// Vertices along the ellipse of centre (cx, cy) and radii (rx, ry) from angle a to angle b
// (degrees, counter-clockwise), one every step plus the end.
void AddArc(Points& points, double cx, double cy, double rx, double ry, double a, double b) {
    // The small tolerance keeps rounding in the division from adding a step that would land on the
    // end point again. From 0 to 90 degrees there are 45 steps and 46 vertices; from 0 to 5 the
    // vertices lie at 0, 2, 4 and 5.
    const int steps = static_cast<int>(std::ceil((b - a) / kArcStepDegrees - 1e-9));
    for (int i = 0; i < steps; ++i) {
        const double t = (a + i * kArcStepDegrees) * kPi / 180.0;
        points.Add(cx + rx * std::cos(t), cy + ry * std::sin(t));
    }
    const double t = b * kPi / 180.0;
    points.Add(cx + rx * std::cos(t), cy + ry * std::sin(t));
}

// Compares exactly, so a ring whose ends differ only by rounding also gets its first vertex
// appended. An empty ring stays empty.
void Close(Points& points) {
    if (points.Count() > 0 && (points.x.front() != points.x.back() || points.y.front() != points.y.back()))
        points.Add(points.x.front(), points.y.front());
}

OGRPolygon* PolygonOf(const Points& ring) {
    auto* polygon = new OGRPolygon();
    polygon->addRingDirectly(MakeCurve<OGRLinearRing>(ring));
    return polygon;
}

// Only the fields of the clause found are changed, and a clause with too few values leaves the
// style as it was. Repeated clauses overwrite one another, so the last one wins.
void ParseStyle(MifFeature& feature, const char* line) {
    const std::string word = MifFirstWord(line);
    if (word != "PEN" && word != "BRUSH" && word != "SYMBOL")
        return; // Font, Smooth, Center, label and text layout lines carry nothing the storage keeps
    const std::vector<std::string> tokens = Tokens(line, " ,()\t");
    if (word == "PEN" && tokens.size() >= 4) {
        feature.pen.width = text::Atoi(tokens[1].c_str());
        feature.pen.pattern = text::Atoi(tokens[2].c_str());
        feature.pen.colour = text::Atoi(tokens[3].c_str());
    } else if (word == "BRUSH" && tokens.size() >= 3) {
        feature.brush.pattern = text::Atoi(tokens[1].c_str());
        feature.brush.foreground = text::Atoi(tokens[2].c_str());
        // The background is optional: "Brush (2,255)" has three tokens and is transparent, leaving
        // the background at its earlier value, while "Brush (2,255,0)" has four and is opaque.
        // WriteGeometry chooses between the same two forms by this flag.
        feature.brush.transparent = tokens.size() < 4 ? 1 : 0;
        if (tokens.size() >= 4)
            feature.brush.background = text::Atoi(tokens[3].c_str());
    } else if (word == "SYMBOL" && tokens.size() >= 4) {
        // A font or custom symbol keeps its colour and size; only a plain one has a shape number.
        const bool custom = tokens.size() == 5;
        if (!custom)
            feature.symbol.shape = text::Atoi(tokens[1].c_str());
        feature.symbol.colour = text::Atoi(tokens[2].c_str());
        feature.symbol.size = text::Atoi(tokens[3].c_str());
    }
}

} // namespace

// Walks the line once, with quoted deciding whether a delimiter counts. With a comma, the line "a
// ""b""",,3 gives three values: a "b", an empty one and 3. An empty line gives one empty value,
// and a quote left open takes in the rest of the line.
std::vector<std::string> SplitMifRecord(const std::string& line, const std::string& delimiter) {
    std::vector<std::string> values;
    const std::string separator = delimiter.empty() ? std::string(",") : delimiter;
    std::string value;
    bool quoted = false;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (quoted) {
            if (c == '"') {
                // This lookahead has to come before the closing case, or the first of two doubled
                // quotes would end the quoted part.
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    value += '"';
                    i += 2;
                    continue;
                }
                quoted = false;
            } else {
                value += c;
            }
            ++i;
            continue;
        }
        if (c == '"') {
            quoted = true;
            ++i;
        } else if (line.compare(i, separator.size(), separator) == 0) {
            values.push_back(std::move(value));
            value.clear();
            i += separator.size();
        } else {
            value += c;
            ++i;
        }
    }
    // The last value has no delimiter after it, so it is added here; a line that ends in a
    // delimiter thus gets a final empty value.
    values.push_back(std::move(value));
    return values;
}

std::string QuoteMifValue(const std::string& value) {
    std::string quoted = "\"";
    for (const char c : value) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    quoted += '"';
    return quoted;
}

// 0.1 reads back equal from 15 digits and stays "0.1". The sum 0.1 + 0.2 would print as 0.3, which
// is a different double, so it falls through to 17 digits, enough to identify any finite double.
std::string FormatMifFloat(double value) {
    std::string shortest = text::Format("%.15g", value);
    if (text::StrToD(shortest.c_str()) == value)
        return shortest;
    return text::Format("%.17g", value);
}

MifFeature::MifFeature(MifObjectClass objectClass, OGRFeatureDefn* definition)
    : objectClass_(objectClass), feature_(new OGRFeature(definition)) {}

std::unique_ptr<MifFeature> MifFeature::Clone() const {
    auto copy = std::make_unique<MifFeature>(objectClass_, feature_->GetDefnRef());
    // The constructor's blank OGR feature is replaced by a deep copy, so the clone shares the
    // definition but neither values nor geometry with the source.
    copy->feature_.reset(feature_->Clone());
    copy->symbol = symbol;
    copy->pen = pen;
    copy->brush = brush;
    copy->text_ = text_;
    copy->recordOffset_ = recordOffset_;
    return copy;
}

// The offset is noted before anything moves, so it refers to this record even when the call then
// fails on the number of values.
int MifFeature::ReadRecord(MifTextFile& mid, MifTextFile& mif, bool values) {
    recordOffset_ = mid.GetCurrentLineOffset();
    if (mif.GetPendingParts() > 1) {
        // The parts of a collection share one record: the next part reads this one again.
        mid.Seek(recordOffset_, SEEK_SET);
        // With 3 parts pending, the first two reads go back to the record and lower the number to
        // 2 and then 1; the third does not seek, so the .mid moves on to the next record.
        mif.SetPendingParts(mif.GetPendingParts() - 1);
    }
    const char* line = mid.GetCurrentLine();
    if (line == nullptr)
        return -1;
    if (!values) {
        mid.ReadLine();
        return 0;
    }
    const std::vector<std::string> fields = SplitMifRecord(line, mid.GetDelimiter());
    const int count = feature_->GetFieldCount();
    // Checked before the first SetField, so a record of the wrong length leaves the feature's
    // values untouched.
    if (static_cast<int>(fields.size()) != count)
        return -1;
    for (int i = 0; i < count; ++i) {
        const OGRFieldType type = feature_->GetFieldDefnRef(i)->GetType();
        // An empty string is a value of its own and is set, but an empty number stays unset
        // instead of turning into 0. WriteRecord likewise writes an unset number as empty text.
        if (type == OFTString)
            feature_->SetField(i, fields[static_cast<size_t>(i)].c_str());
        else if (!fields[static_cast<size_t>(i)].empty())
            feature_->SetField(i, fields[static_cast<size_t>(i)].c_str());
    }
    mid.ReadLine();
    return 0;
}

int MifFeature::ReadGeometry(MifTextFile& mif, const std::string& version) {
    const bool negateX = version == "1";
    const bool point = objectClass_ == kMifPoint || objectClass_ == kMifFontPoint || objectClass_ == kMifCustomPoint;
    // For points the .mif has already advanced past the object line, so their text comes from the
    // saved line; for the other classes it is still the current line.
    const char* objectLine = point ? mif.GetSavedLine() : mif.GetCurrentLine();
    const std::vector<std::string> object = Tokens(objectLine, " \t");
    if (object.empty())
        return -1;
    NumberReader reader(mif, objectLine, 1, negateX);
    // A second reader for data that does not continue the object line in the usual way. Both
    // advance the same file, so a branch must take its numbers from one of them only.
    NumberReader more(mif, nullptr, 0, negateX);
    OGRGeometry* geometry = nullptr;
    bool ok = true;
    switch (objectClass_) {
    case kMifNone:
        break;
    case kMifPoint:
    case kMifFontPoint:
    case kMifCustomPoint: {
        double x = 0, y = 0;
        ok = reader.NextXY(x, y);
        if (ok)
            geometry = new OGRPoint(x, y);
        break;
    }
    case kMifText: {
        // TEXT "text" on the object line, or the text alone on the next line; then the box.
        if (object.size() >= 2) {
            text_ = object[1];
        } else {
            const char* line = mif.ReadLine();
            const std::vector<std::string> tokens = Tokens(line, " \t");
            ok = !tokens.empty();
            if (ok)
                text_ = tokens[0];
        }
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // The box starts on a fresh line, whichever of the two forms the text had. The second
        // corner is not kept, but it must be read to get past the object's data.
        ok = ok && more.NextXY(x1, y1) && more.NextXY(x2, y2);
        if (ok)
            geometry = new OGRPoint(x1, y1);
        break;
    }
    case kMifPolyline: {
        // Looked up before a number is read, because the reader may advance the file and change
        // the current line.
        const std::string word = MifFirstWord(mif.GetCurrentLine());
        if (word == "LINE") {
            Points points;
            ok = ReadPoints(reader, 2, points);
            if (ok)
                geometry = MakeCurve<OGRLineString>(points);
        } else if (object.size() >= 2 && EQUAL(object[1].c_str(), "MULTIPLE")) {
            // The first reader skipped one word and would stop on MULTIPLE, so this one skips two.
            // It is stored in more so that the held check after the switch sees where it stopped.
            more = NumberReader(mif, objectLine, 2, negateX);
            NumberReader& sections = more;
            int count = 0;
            ok = sections.NextCount(count);
            auto* lines = new OGRMultiLineString();
            for (int s = 0; ok && s < count; ++s) {
                int n = 0;
                Points points;
                ok = sections.NextCount(n) && ReadPoints(sections, n, points);
                if (ok)
                    lines->addGeometryDirectly(MakeCurve<OGRLineString>(points));
            }
            // Assigned even when a section failed, so that the common failure path frees it
            // together with the lines it already owns.
            geometry = lines;
        } else {
            int n = 0;
            Points points;
            ok = reader.NextCount(n) && ReadPoints(reader, n, points);
            if (ok)
                geometry = MakeCurve<OGRLineString>(points);
        }
        break;
    }
    case kMifRegion: {
        int count = 0;
        ok = reader.NextCount(count);
        auto* polygon = new OGRPolygon();
        // Each ring is its own count followed by that many pairs. All rings go into a single
        // polygon in file order, with no test of which ones are holes.
        for (int r = 0; ok && r < count; ++r) {
            int n = 0;
            Points ring;
            ok = reader.NextCount(n) && ReadPoints(reader, n, ring);
            if (ok)
                polygon->addRingDirectly(MakeCurve<OGRLinearRing>(ring));
        }
        geometry = polygon;
        break;
    }
    case kMifArc:
    case kMifRectangle:
    case kMifEllipse: {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ok = reader.NextXY(x1, y1) && reader.NextXY(x2, y2);
        if (!ok)
            break;
        // The corners may come in either order, and a Version 1 sign flip swaps left and right:
        // -10 and -5 become 10 and 5. Sorting them keeps both radii from being negative.
        const double xmin = std::fmin(x1, x2), xmax = std::fmax(x1, x2);
        const double ymin = std::fmin(y1, y2), ymax = std::fmax(y1, y2);
        const double cx = (xmin + xmax) / 2, cy = (ymin + ymax) / 2;
        const double rx = (xmax - xmin) / 2, ry = (ymax - ymin) / 2;
        Points points;
        if (objectClass_ == kMifArc) {
            double a = 0, b = 0;
            ok = reader.Next(a) && reader.Next(b);
            if (!ok)
                break;
            // Brings both angles into 0 to 360 and then puts the end after the start, as AddArc
            // needs. From 350 to 10 becomes 350 to 370, a sweep of 20 degrees with 11 vertices;
            // equal angles give a full turn.
            a = std::fmod(a, 360.0);
            b = std::fmod(b, 360.0);
            if (a < 0)
                a += 360.0;
            if (b < 0)
                b += 360.0;
            if (b <= a)
                b += 360.0;
            AddArc(points, cx, cy, rx, ry, a, b);
            geometry = MakeCurve<OGRLineString>(points);
            break;
        }
        if (objectClass_ == kMifEllipse) {
            AddArc(points, cx, cy, rx, ry, 0.0, 360.0);
            // The sine of a full turn does not come out as exactly zero in floating point, so the
            // last vertex is overwritten with the first to close the ring exactly.
            points.x.back() = points.x.front();
            points.y.back() = points.y.front();
        } else {
            // ROUNDRECT's rounding (the diameter of its corner ellipses) follows the corners.
            double rounding = 0;
            const bool rounded = MifFirstWord(object[0].c_str()) == "ROUNDRECT";
            // A missing rounding is no error: the object becomes a plain rectangle. If the reader
            // met a Pen line here instead, it holds that line for the style loop.
            if (rounded && !reader.Next(rounding))
                rounding = 0;
            // The rounding is a length, so it takes the transform's scale but not its offset. If
            // TransformX(v) were 0.5v + 100, the difference would be 0.5, and a rounding of 4
            // would give a corner radius of 1.
            const double scaleX = std::fabs(mif.TransformX(1) - mif.TransformX(0));
            const double scaleY = std::fabs(mif.TransformY(1) - mif.TransformY(0));
            // Capped at half the side, so that opposite corners meet at most and never overlap.
            const double cornerX = std::fmin(std::fabs(rounding) / 2 * scaleX, rx);
            const double cornerY = std::fmin(std::fabs(rounding) / 2 * scaleY, ry);
            if (rounded && cornerX > 0 && cornerY > 0) {
                // The corners run counter-clockwise from the upper right. The straight sides need
                // no vertices of their own, since they join the end of one arc to the start of the
                // next.
                AddArc(points, xmax - cornerX, ymax - cornerY, cornerX, cornerY, 0, 90);
                AddArc(points, xmin + cornerX, ymax - cornerY, cornerX, cornerY, 90, 180);
                AddArc(points, xmin + cornerX, ymin + cornerY, cornerX, cornerY, 180, 270);
                AddArc(points, xmax - cornerX, ymin + cornerY, cornerX, cornerY, 270, 360);
            } else {
                points.Add(xmin, ymin);
                points.Add(xmax, ymin);
                points.Add(xmax, ymax);
                points.Add(xmin, ymax);
            }
            Close(points);
        }
        geometry = PolygonOf(points);
        break;
    }
    case kMifMultiPoint: {
        int n = 0;
        Points points;
        ok = reader.NextCount(n) && ReadPoints(reader, n, points);
        if (ok) {
            auto* multi = new OGRMultiPoint();
            for (int i = 0; i < points.Count(); ++i)
                multi->addGeometryDirectly(
                    new OGRPoint(points.x[static_cast<size_t>(i)], points.y[static_cast<size_t>(i)]));
            geometry = multi;
        }
        break;
    }
    }
    if (!ok) {
        // Deleting null is harmless, so branches that failed before building anything may end up
        // here too. The feature keeps whatever geometry it had before the call.
        delete geometry;
        return -1;
    }
    // Ownership passes to the feature. For kMifNone the pointer is null, which leaves the feature
    // without a geometry.
    feature_->SetGeometryDirectly(geometry);
    // The current line is the object's last data line (for a point already the line after it):
    // read on over style clauses to the next object.
    const bool held = point || reader.Held() || more.Held();
    const char* line = held ? mif.GetCurrentLine() : mif.ReadLine();
    // The object line that ends the loop stays current for the next feature. Running out of lines
    // ends it too and still counts as success.
    while (line != nullptr && !mif.IsObjectLine(line)) {
        ParseStyle(*this, line);
        line = mif.ReadLine();
    }
    return 0;
}

int MifFeature::WriteRecord(MifTextFile& mid) {
    // Taken before the write, while it still marks the start of this record.
    recordOffset_ = mid.WriteOffset();
    std::string line;
    const int count = feature_->GetFieldCount();
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            line += mid.GetDelimiter();
        const OGRFieldDefn* field = feature_->GetFieldDefnRef(i);
        const bool set = feature_->IsFieldSetAndNotNull(i) != 0;
        switch (field->GetType()) {
        case OFTInteger:
            if (set)
                line += text::Format("%d", feature_->GetFieldAsInteger(i));
            break;
        case OFTReal:
            if (!set)
                break;
            // Decimal columns have their width and decimals; Float columns keep every bit.
            if (field->GetWidth() > 0)
                line += text::Format("%*.*f", field->GetWidth(), field->GetPrecision(), feature_->GetFieldAsDouble(i));
            else
                line += FormatMifFloat(feature_->GetFieldAsDouble(i));
            break;
        default:
            line += QuoteMifValue(set ? feature_->GetFieldAsString(i) : "");
            break;
        }
    }
    // The record is assembled in full and handed over in one write, so a failure is seen once for
    // the whole line.
    line += "\r\n";
    return mid.Write(line) ? 0 : -1;
}

namespace {

// Coordinates as the pair stores them: the inverse of the transform and of a Version 1 sign.
struct Writer {
    MifTextFile& mif;
    bool negateX;
    bool ok = true;

    // Write stands first in the condition, so later lines are still attempted after a failure,
    // while ok stays false once a line has failed.
    void Line(const std::string& line) { ok = mif.Write(line + "\r\n") && ok; }
    double X(double x) const {
        // Untransforms first and flips the sign last, mirroring NextXY: a stored -5 in Version 1
        // is read as 5 before the transform and is written as -5 again.
        const double stored = mif.UntransformX(x);
        return negateX ? -stored : stored;
    }
    double Y(double y) const { return mif.UntransformY(y); }
    void Vertices(const OGRSimpleCurve& curve) {
        for (int i = 0; i < curve.getNumPoints(); ++i)
            Line(text::Format("%.16g %.16g", X(curve.getX(i)), Y(curve.getY(i))));
    }
};

// Flattens polygons into one list, each outer ring followed by its holes, because a Region has a
// single ring count. Two polygons, one of them with a hole, give three rings. The pointers are
// borrowed from the geometry and last only as long as it does.
void CollectRings(const OGRGeometry* geometry, std::vector<const OGRLinearRing*>& rings) {
    if (geometry == nullptr)
        return;
    const OGRwkbGeometryType type = wkbFlatten(geometry->getGeometryType());
    if (type == wkbPolygon) {
        const auto* polygon = geometry->toPolygon();
        // A polygon without an outer ring is empty and adds nothing to the count.
        if (polygon->getExteriorRing() == nullptr)
            return;
        rings.push_back(polygon->getExteriorRing());
        for (int i = 0; i < polygon->getNumInteriorRings(); ++i)
            rings.push_back(polygon->getInteriorRing(i));
    } else if (type == wkbMultiPolygon) {
        for (const OGRPolygon* polygon : *geometry->toMultiPolygon())
            CollectRings(polygon, rings);
    }
}

} // namespace

int MifFeature::WriteGeometry(MifTextFile& mif, const std::string& version) {
    Writer out{mif, version == "1"};
    const OGRGeometry* geometry = feature_->GetGeometryRef();
    // Flattening drops the Z and M variants, so a 3D point passes as a point. A missing geometry
    // becomes wkbNone, which fails the type checks below before any line is written.
    const OGRwkbGeometryType type = geometry != nullptr ? wkbFlatten(geometry->getGeometryType()) : wkbNone;
    switch (objectClass_) {
    case kMifNone:
        out.Line("None");
        break;
    case kMifPoint:
    case kMifFontPoint:
    case kMifCustomPoint: {
        if (type != wkbPoint)
            return -1;
        const OGRPoint* point = geometry->toPoint();
        out.Line(text::Format("Point %.16g %.16g", out.X(point->getX()), out.Y(point->getY())));
        out.Line(text::Format("    Symbol (%d,%d,%d)", symbol.shape, symbol.colour, symbol.size));
        break;
    }
    case kMifPolyline: {
        // A multi-line with a single part is written as a simple line, so it reads back as a line
        // string, not as a collection.
        if (type == wkbLineString ||
            (type == wkbMultiLineString && geometry->toMultiLineString()->getNumGeometries() == 1)) {
            const OGRLineString* line =
                type == wkbLineString ? geometry->toLineString() : geometry->toMultiLineString()->getGeometryRef(0);
            // Exactly two vertices fit the one-line form; any other number needs the count and a
            // line per vertex.
            if (line->getNumPoints() == 2)
                out.Line(text::Format("Line %.16g %.16g %.16g %.16g", out.X(line->getX(0)), out.Y(line->getY(0)),
                                      out.X(line->getX(1)), out.Y(line->getY(1))));
            else {
                out.Line(text::Format("Pline %d", line->getNumPoints()));
                out.Vertices(*line);
            }
        } else if (type == wkbMultiLineString) {
            const OGRMultiLineString* lines = geometry->toMultiLineString();
            out.Line(text::Format("PLINE MULTIPLE %d", lines->getNumGeometries()));
            for (const OGRLineString* line : *lines) {
                out.Line(text::Format("  %d", line->getNumPoints()));
                out.Vertices(*line);
            }
        } else {
            return -1;
        }
        // Pattern 0 means that no clause is written at all.
        if (pen.pattern != 0)
            out.Line(text::Format("    Pen (%d,%d,%d)", pen.width, pen.pattern, pen.colour));
        break;
    }
    case kMifRegion: {
        if (type != wkbPolygon && type != wkbMultiPolygon)
            return -1;
        std::vector<const OGRLinearRing*> rings;
        CollectRings(geometry, rings);
        out.Line(text::Format("Region %d", static_cast<int>(rings.size())));
        for (const OGRLinearRing* ring : rings) {
            out.Line(text::Format("  %d", ring->getNumPoints()));
            out.Vertices(*ring);
        }
        if (pen.pattern != 0)
            out.Line(text::Format("    Pen (%d,%d,%d)", pen.width, pen.pattern, pen.colour));
        if (brush.pattern != 0) {
            if (brush.transparent)
                out.Line(text::Format("    Brush (%d,%d)", brush.pattern, brush.foreground));
            else
                out.Line(text::Format("    Brush (%d,%d,%d)", brush.pattern, brush.foreground, brush.background));
        }
        break;
    }
    case kMifMultiPoint: {
        // The type test comes first, so a null geometry is never dereferenced. A collection
        // without points of its own writes just its header with the number of parts, and no
        // symbol.
        const bool empty = type != wkbMultiPoint || geometry->toMultiPoint()->getNumGeometries() == 0;
        if (collection_ && empty) {
            out.Line(text::Format("Collection %d", collectionParts_));
            break;
        }
        if (type != wkbMultiPoint)
            return -1;
        const OGRMultiPoint* points = geometry->toMultiPoint();
        out.Line(text::Format("Multipoint %d", points->getNumGeometries()));
        for (const OGRPoint* point : *points)
            out.Line(text::Format("%.16g %.16g", out.X(point->getX()), out.Y(point->getY())));
        out.Line(text::Format("    Symbol (%d,%d,%d)", symbol.shape, symbol.colour, symbol.size));
        break;
    }
    default:
        // Texts, arcs, rectangles and ellipses are read as their points; they are never written.
        return -1;
    }
    // Covers every line written above, since Writer keeps the first failure.
    return out.ok ? 0 : -1;
}
