/*
 * Writes a layer out as lines of text and builds a layer back from such lines. On the way out,
 * DumpLayer asks the storage for its header data, then goes through the features by index, turning
 * vertices and attribute values into escaped UTF-8. On the way in, LoadDump gathers a section's
 * header lines, has the target make the layer at the first feature, and hands each feature line to
 * AddFeature; the target's Finish comes last. The value and vertex helpers exist in pairs, one for
 * each direction, so a change to one side of a pair needs the same change on the other.
 */
#include "tools/layertool/layer_dump.h"

#include "tools/layertool/dump_text.h"

#include "platform/text/code_page.h"
#include "platform/text/format.h"
#include "platform/text/parse.h"

#include <cstring>
#include <cwctype>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

// The text describes what DumpLayer writes and what LoadDump accepts, so a new record or a changed
// column has to be changed here too.
const char* const kDumpFormatHelp =
    "Dump format (UTF-8 text, one record a line, fields separated by one TAB, lines end with LF):\n"
    "  kind      KIND\n"
    "  extent    XMIN YMIN XMAX YMAX\n"
    "  geometry  GEOMETRY HASZ          GEOMETRY 0 mixed, 1 point, 2 line, 3 area; HASZ 0 or 1\n"
    "  field     NAME TYPE WIDTH DECIMALS   one line a field, in field order; TYPE 0 text,\n"
    "                                       1 numeric, 2 logical, 3 date, 4 date and time, 5 time\n"
    "  feature   INDEX KIND VERTICES TEXT...  one line a feature, one TEXT a field; a feature the\n"
    "                                       storage reads as deleted (neither geometry nor\n"
    "                                       attributes) is left out, one without geometry has\n"
    "                                       empty VERTICES\n"
    "VERTICES are \"x y z\" triples joined by \";\", parts joined by \"|\"; numbers are printed with\n"
    "%.17g (full precision). TEXT: text as it stands, numbers %.17g, logical 0 or 1, dates\n"
    "YYYY-MM-DD, dates and times YYYY-MM-DD hh:mm:ss, times hh:mm:ss. In names and texts a\n"
    "backslash, TAB, CR and LF are written \\\\, \\t, \\r and \\n.\n"
    "A layer whose fields differ from feature to feature (OpenStreetMap tags) has no field lines;\n"
    "each TEXT is then NAME=VALUE, a \"=\" in NAME written \\=.\n"
    "A file of several layers (DXF, AXF, OpenStreetMap) prints one section a layer, each headed by\n"
    "  layer     NAME\n"
    "load reads the layer, geometry, field and feature lines (kind and extent are ignored, the INDEX\n"
    "of a feature too): Create with GEOMETRY and HASZ, AddField of each field the new layer does\n"
    "not have by name (a survey job keeps only its Id and Description), then AddPoint (one vertex)\n"
    "or AddLine (one part) of each feature, each TEXT into the field of its name, read by that\n"
    "field's type.\n";

namespace {

// Text that cannot be converted becomes an empty string, so a bad name or value does not stop the
// dump.
std::string Utf8(const std::wstring& wide) {
    return text::WideToCodePage(text::kCodePageUtf8, wide).value_or(std::string());
}

std::wstring Wide(const std::string& utf8) {
    return text::CodePageToWide(text::kCodePageUtf8, utf8).value_or(std::wstring());
}

// Works on the UTF-8 bytes: the bytes of a multi-byte character are all above the ASCII range, so
// none of them can be taken for a TAB or a backslash. With `equals` set, as for the NAME of
// NAME=VALUE, "a=b" comes out as "a\=b"; elsewhere "=" stays as it is.
std::string Escape(const std::wstring& value, bool equals = false) {
    std::string out;
    for (char c : Utf8(value)) {
        switch (c) {
        case '=':
            out += equals ? "\\=" : "=";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::wstring Unescape(const std::string& field) {
    return Wide(UnescapeDumpText(field));
}

std::string Number(double value) {
    return text::Format("%.17g", value);
}

std::string Vertex(const MapPoint& p) {
    return Number(p.x) + " " + Number(p.y) + " " + Number(p.z);
}

// The inverse of SetValue. The type picks which member of the value is read, so it must be the
// type the storage filled the value by.
std::wstring ValueText(const AttributeValue& value, int type) {
    switch (type) {
    case kFieldNumeric:
        return text::Format(L"%.17g", value.number);
    case kFieldLogical:
        return value.logical != 0 ? L"1" : L"0";
    case kFieldDate:
        // The date array runs day, month, year, the reverse of the printed order: {9, 3, 2024}
        // prints as 2024-03-09.
        return text::Format(L"%04d-%02d-%02d", value.date[2], value.date[1], value.date[0]);
    case kFieldDateTime:
        // Only the date half is reversed here: elements 3 to 5 already run hours, minutes,
        // seconds, so {9, 3, 2024, 7, 5, 30} prints as 2024-03-09 07:05:30.
        return text::Format(L"%04d-%02d-%02d %02d:%02d:%02d", value.dateTime[2], value.dateTime[1], value.dateTime[0],
                            value.dateTime[3], value.dateTime[4], value.dateTime[5]);
    case kFieldTime:
        // A plain time is stored seconds first, unlike the time half of a date and time: {30, 5,
        // 7} prints as 07:05:30.
        return text::Format(L"%02d:%02d:%02d", value.time[2], value.time[1], value.time[0]);
    default:
        // The length is bounded because a text that fills the whole array may have no terminating
        // zero.
        return std::wstring(value.text, wcsnlen(value.text, kAttributeTextLength));
    }
}

void SetValue(AttributeValue& value, int type, const std::wstring& text) {
    // Clears the whole value first, so that nothing but the member set below is other than zero.
    std::memset(static_cast<void*>(&value), 0, sizeof value);
    int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    switch (type) {
    case kFieldNumeric:
        value.number = text::StrToD(text.c_str());
        break;
    case kFieldLogical:
        value.logical = text == L"1" ? 1 : 0;
        break;
    case kFieldDate:
        // Parts that do not match keep the zeros they started with: an empty text gives 0, 0, 0,
        // and "2024-03" gives year 2024, month 3 and day 0. The dashes are matched as separators,
        // so the month is read as 3 and not -3.
        swscanf(text.c_str(), L"%d-%d-%d", &a, &b, &c);
        value.date[0] = c, value.date[1] = b, value.date[2] = a;
        break;
    case kFieldDateTime:
        swscanf(text.c_str(), L"%d-%d-%d %d:%d:%d", &a, &b, &c, &d, &e, &f);
        value.dateTime[0] = c, value.dateTime[1] = b, value.dateTime[2] = a;
        value.dateTime[3] = d, value.dateTime[4] = e, value.dateTime[5] = f;
        break;
    case kFieldTime:
        // "07:05:30" gives a = 7, b = 5, c = 30, stored as {30, 5, 7}, the order ValueText reads.
        swscanf(text.c_str(), L"%d:%d:%d", &a, &b, &c);
        value.time[0] = c, value.time[1] = b, value.time[2] = a;
        break;
    default:
        SetAttributeText(value, text);
    }
}

// Takes exactly three numbers: "1 2 3" is accepted, "1 2" fails at the missing third number and "1
// 2 3 4" at the text left over. On failure `p` may be partly overwritten, so callers must drop it.
bool ParseVertex(const std::string& text, MapPoint& p) {
    const char* at = text.c_str();
    const char* end = nullptr;
    double* members[] = {&p.x, &p.y, &p.z};
    for (double* member : members) {
        *member = text::StrToD(at, &end);
        // An end pointer that has not moved means no number was found here.
        if (end == at)
            return false;
        at = end;
    }
    return *at == '\0';
}

} // namespace

namespace {

// The feature's vertices as the dump writes them; false when the storage gives no geometry.
bool FeatureVertices(VectorStorage& storage, int feature, int kind, std::string& vertices) {
    if (kind == kGeometryPoint) {
        MapPoint p;
        if (!storage.GetPoint(feature, p))
            return false;
        vertices = Vertex(p);
        return true;
    }
    // A fresh line for each feature: a storage may add to the line it is given.
    std::unique_ptr<Line> line = storage.NewLine();
    // A null line means that the storage has no lines to give, which counts as no geometry, the
    // same as a failed read.
    if (line == nullptr || !storage.GetLine(feature, *line))
        return false;
    Line::Guard guard(*line);
    for (int part = 0; part < line->GetPartCount(); ++part) {
        int first = 0, end = 0;
        // The range is half open. Ranges 0 to 3 and 3 to 5 give "a;b;c|d;e", where each letter is
        // one "x y z" triple.
        line->GetPartRange(part, first, end);
        if (part > 0)
            vertices += '|';
        for (int v = first; v < end; ++v) {
            MapPoint p;
            line->GetPoint(v, p);
            if (v > first)
                vertices += ';';
            vertices += Vertex(p);
        }
    }
    return true;
}

void ClearValues(AttributeValues& values) {
    std::memset(static_cast<void*>(values), 0, sizeof(AttributeValues));
}

// A negative `feature` asks for the layer's own field name, otherwise for the name that field has
// in that one feature. The buffer starts zeroed, so the result is empty if the storage writes
// nothing.
std::wstring FieldName(VectorStorage& storage, int feature, int field) {
    wchar_t name[256] = {};
    if (feature < 0)
        storage.GetFieldName(field, name, 256);
    else
        storage.GetFeatureFieldName(feature, field, name, 256);
    return name;
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

} // namespace

bool DumpLayer(VectorStorage& storage, const std::string& kind, const std::wstring& layer, std::ostream& out,
               std::string& error) {
    double extent[4];
    storage.GetExtent(extent);
    if (!layer.empty())
        out << "layer\t" << Escape(layer) << "\n";
    out << "kind\t" << kind << "\n";
    out << "extent\t" << Number(extent[0]) << '\t' << Number(extent[1]) << '\t' << Number(extent[2]) << '\t'
        << Number(extent[3]) << "\n";
    out << "geometry\t" << storage.GetGeometryType() << '\t' << storage.HasZ() << "\n";
    const int fields = storage.GetFieldCount();
    // The types are kept from the header loop so that each feature's values are formatted without
    // asking the storage again.
    std::vector<int> types;
    for (int k = 0; k < fields; ++k) {
        types.push_back(storage.GetFieldType(k));
        out << "field\t" << Escape(FieldName(storage, -1, k)) << '\t' << types.back() << '\t'
            << storage.GetFieldWidth(k) << '\t' << storage.GetFieldDecimals(k) << "\n";
    }
    AttributeValues values;
    for (int i = 0; i < storage.GetFeatureCount(); ++i) {
        const int featureKind = storage.GetFeatureKind(i);
        std::string vertices;
        const bool hasGeometry = FeatureVertices(storage, i, featureKind, vertices);
        // The same array serves all features; without clearing it, a feature that has no
        // attributes would print the values of the one before.
        ClearValues(values);
        // A feature may have no attribute record at all (a DXF entity without its INSERT): its
        // values are empty.
        const bool attributes = storage.ReadAttributes(i, values, nullptr) != 0;
        // Skipping does not renumber: with feature 1 deleted, the lines carry the indexes 0 and 2.
        if (!hasGeometry && !attributes)
            continue; // a deleted feature
        out << "feature\t" << i << '\t' << featureKind << '\t' << vertices;
        // With layer fields the texts are placed by position, in the order of the field lines, and
        // an empty value still gets its TAB so that later ones keep their column.
        if (fields > 0) {
            for (int k = 0; k < fields && k < kAttributeSlots; ++k)
                out << '\t' << Escape(ValueText(values[k], types[k]));
        } else {
            // Features without layer fields may carry different numbers of fields, and the count
            // is capped because `values` has only kAttributeSlots entries.
            const int own = std::min(storage.GetFeatureFieldCount(i), kAttributeSlots);
            // Only the name has its "=" escaped: the first bare "=" ends the name, and any later
            // one belongs to the value. Name "a=b" with value "c=d" gives "a\=b=c=d".
            for (int k = 0; k < own; ++k)
                out << '\t' << Escape(FieldName(storage, i, k), true) << '='
                    << Escape(ValueText(values[k], storage.GetFieldType(k)));
        }
        out << "\n";
    }
    // The result depends on the stream alone; a feature whose geometry or attributes cannot be
    // read shows up as empty columns or is left out, and does not fail the dump.
    if (!out)
        error = "the dump cannot be written";
    return static_cast<bool>(out);
}

bool DumpLayer(VectorStorage& storage, const std::string& kind, std::ostream& out, std::string& error) {
    return DumpLayer(storage, kind, std::wstring(), out, error);
}

long ReadLayer(VectorStorage& storage) {
    // Not cleared between features, as DumpLayer does it, because nothing here looks at the
    // values.
    AttributeValues values;
    // This first line only tells whether the storage has lines at all. If it is null, line
    // geometry is skipped and attributes are still read.
    std::unique_ptr<Line> line = storage.NewLine();
    long read = 0;
    const int count = storage.GetFeatureCount();
    for (int i = 0; i < count; ++i) {
        MapPoint p;
        bool ok = false;
        if (storage.GetFeatureKind(i) == kGeometryPoint) {
            ok = storage.GetPoint(i, p) != 0;
        } else if (line != nullptr) {
            // The program draws through one line it refills; a storage that adds to it gets a new one.
            line = storage.NewLine();
            ok = storage.GetLine(i, *line) != 0;
        }
        // ReadAttributes stands first so that it is called even when the geometry was read; with
        // `ok` in front, the short circuit would skip it and the timing would miss that work. A
        // feature counts when either part was read.
        ok = storage.ReadAttributes(i, values, nullptr) != 0 || ok;
        read += ok ? 1 : 0;
    }
    return read;
}

// Two passes, so that an exact match wins over an earlier one that differs in case: with fields
// "name" and "NAME", asking for "NAME" gives 1, not 0.
int FindField(VectorStorage& storage, const std::wstring& name) {
    const int count = storage.GetFieldCount();
    for (int k = 0; k < count; ++k)
        if (FieldName(storage, -1, k) == name)
            return k;
    for (int k = 0; k < count; ++k)
        if (Lower(FieldName(storage, -1, k)) == Lower(name))
            return k;
    return -1;
}

VectorStorage* StorageTarget::MakeLayer(const std::wstring&, int geometry, int hasZ,
                                        const std::vector<DumpField>& fields, std::string& error) {
    if (made_) {
        error = "this kind holds one layer";
        return nullptr;
    }
    // Set before Create, so a failed attempt also uses up the target and a second call is refused.
    made_ = true;
    if (!storage_.Create(geometry, hasZ) || !Prepare(storage_)) {
        error = "Create failed";
        return nullptr;
    }
    // Fields that Create made are fixed: a kind that has them takes no others.
    const bool fixed = storage_.GetFieldCount() > 0;
    // `fixed` is worked out before this loop on purpose: asked again inside it, the count could
    // include fields just added here, and the rest would be dropped. A name the storage already
    // has is skipped, even if it differs in case.
    for (const DumpField& field : fields) {
        if (FindField(storage_, field.name) >= 0)
            continue;
        if (fixed) {
            dropped_.push_back(field.name);
            continue;
        }
        if (!storage_.AddField(field.type, field.name.c_str(), field.width, field.decimals)) {
            error = "AddField failed";
            return nullptr;
        }
    }
    return &storage_;
}

bool StorageTarget::Finish(std::string& error) {
    if (storage_.Commit())
        return true;
    error = "Commit failed";
    return false;
}

namespace {

// One section of a dump as it is read: its header lines wait for the first feature, which makes
// the layer.
struct Section {
    std::wstring name;
    // Set by the geometry line; until then no field or feature is accepted, and close makes no
    // layer.
    bool hasGeometry = false;
    int geometry = 0;
    int hasZ = 0;
    std::vector<DumpField> fields;
    // Not owned. Null until MakeSection has run, which is how the reader tells whether the layer
    // has been made.
    VectorStorage* storage = nullptr;
    std::vector<int> slots; // the storage's field of each dump field, or -1
};

// Must run once a section, after its last field line: it fills `slots` by appending, in the order
// of the dump's fields.
bool MakeSection(LoadTarget& target, Section& section, std::string& error) {
    section.storage = target.MakeLayer(section.name, section.geometry, section.hasZ, section.fields, error);
    if (section.storage == nullptr)
        return false;
    for (const DumpField& field : section.fields) {
        const int slot = FindField(*section.storage, field.name);
        // A field beyond the attribute array is treated as missing, since AddFeature uses the slot
        // as an index into that array. A -1 from FindField passes through unchanged.
        section.slots.push_back(slot < kAttributeSlots ? slot : -1);
    }
    return true;
}

// Expects at least four items in `f`: the word feature, INDEX, KIND and VERTICES, with the texts
// from f[4] on. LoadDump checks this and makes the section's storage before calling.
bool AddFeature(Section& section, const std::vector<std::string>& f, std::string& error) {
    VectorStorage& storage = *section.storage;
    if (f[3].find('|') != std::string::npos) {
        error = "a feature of several parts cannot be loaded: the storages add one part";
        return false;
    }
    AttributeValues values;
    ClearValues(values);
    // Stops at the shorter of the two lists: fields without a text keep their zeroed value, and
    // texts beyond the last field are ignored.
    for (size_t k = 0; k < section.slots.size() && 4 + k < f.size(); ++k)
        if (const int slot = section.slots[k]; slot >= 0)
            SetValue(values[slot], storage.GetFieldType(slot), Unescape(f[4 + k]));
    std::vector<MapPoint> vertices;
    std::stringstream list(f[3]);
    std::string item;
    // An empty VERTICES yields no item at all, so the list stays empty rather than failing as a
    // bad vertex.
    while (std::getline(list, item, ';')) {
        MapPoint p;
        if (!ParseVertex(item, p)) {
            error = "bad vertex \"" + item + "\"";
            return false;
        }
        vertices.push_back(p);
    }
    // The feature's own KIND decides, not the section's geometry type, so a mixed layer can take
    // points and lines in turn.
    if (text::Atoi(f[2].c_str()) == kGeometryPoint) {
        if (vertices.size() != 1) {
            error = "a point has one vertex";
            return false;
        }
        if (!storage.AddPoint(vertices[0], values, nullptr)) {
            error = "AddPoint failed";
            return false;
        }
        return true;
    }
    std::unique_ptr<Line> shape = storage.NewLine();
    if (shape == nullptr) {
        error = "the storage holds no lines";
        return false;
    }
    // A negative result from the line means that it took no more points; the feature is then
    // refused whole instead of being stored cut short.
    for (const MapPoint& p : vertices)
        if (shape->AddPoint(p) < 0) {
            error = "the line is full";
            return false;
        }
    if (!storage.AddLine(*shape, values)) {
        error = "AddLine failed";
        return false;
    }
    return true;
}

} // namespace

// Reads line by line and stops at the first error. Layers made before the error are not undone
// here, but Finish is not called either.
bool LoadDump(std::istream& in, LoadTarget& target, std::string& error) {
    std::string line;
    int number = 0;
    int sections = 0;
    Section section;
    // Errors found after the last line, such as a failed Finish, carry the number of that last
    // line.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    // A section without features still makes its layer, when the next one starts or at the end.
    auto close = [&]() {
        std::string why;
        if (section.hasGeometry && section.storage == nullptr && !MakeSection(target, section, why))
            return fail(why);
        return true;
    };
    while (std::getline(in, line)) {
        ++number;
        // Accepts dumps with CRLF line ends. A CR that belongs to a text is written as \r by
        // Escape, so a real one here can only be part of the line end.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> f = SplitDumpFields(line);
        std::string why;
        if (f[0] == "layer") {
            // The size test comes first, so a malformed line does not close the section before it.
            // When close fails it has already set the error, hence the plain false.
            if (f.size() < 2 || !close())
                return f.size() < 2 ? fail("bad layer line") : false;
            // Starts afresh: the fields, slots and storage pointer of the section before must not
            // reach the new one.
            section = Section();
            section.name = Unescape(f[1]);
        } else if (f[0] == "geometry") {
            // One geometry line a section; a second one without a layer line between them is an
            // error.
            if (f.size() < 3 || section.hasGeometry)
                return fail("bad geometry line");
            section.hasGeometry = true;
            section.geometry = text::Atoi(f[1].c_str());
            section.hasZ = text::Atoi(f[2].c_str());
            ++sections;
        } else if (f[0] == "field") {
            // Field lines are refused once the layer is made, because its fields and the slots are
            // settled at that moment.
            if (!section.hasGeometry || section.storage != nullptr || f.size() < 5)
                return fail("a field needs the geometry line first and four values");
            section.fields.push_back(
                {Unescape(f[1]), text::Atoi(f[2].c_str()), text::Atoi(f[3].c_str()), text::Atoi(f[4].c_str())});
        } else if (f[0] == "feature") {
            if (!section.hasGeometry || f.size() < 4)
                return fail("a feature needs the geometry line first and three values");
            if (section.storage == nullptr && !MakeSection(target, section, why))
                return fail(why);
            if (!AddFeature(section, f, why))
                return fail(why);
        } else if (f[0] != "kind" && f[0] != "extent" && !line.empty()) {
            return fail("unknown record \"" + f[0] + "\"");
        }
    }
    // Input with no geometry line at all, an empty one included, is an error rather than an empty
    // layer.
    if (sections == 0)
        return fail("no geometry line");
    // The last section has no layer line after it, so it is closed here, before Finish makes the
    // result permanent.
    if (!close())
        return false;
    std::string why;
    return target.Finish(why) ? true : fail(why);
}

bool LoadLayer(std::istream& in, VectorStorage& storage, std::string& error) {
    StorageTarget target(storage);
    return LoadDump(in, target, error);
}
