#include "tools/layertool/layer_dump.h"

#include "platform/text/code_page.h"
#include "platform/text/format.h"
#include "platform/text/parse.h"

#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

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
    "load reads the geometry, field and feature lines (kind and extent are ignored, the INDEX of a\n"
    "feature too): Create with GEOMETRY and HASZ, AddField of each field that Create did not make\n"
    "already (a survey job's Id and Description), then AddPoint (one vertex) or AddLine (one part)\n"
    "of each feature with its texts as attribute values.\n";

namespace {

std::string Utf8(const std::wstring& wide) {
    return text::WideToCodePage(text::kCodePageUtf8, wide).value_or(std::string());
}

std::wstring Wide(const std::string& utf8) {
    return text::CodePageToWide(text::kCodePageUtf8, utf8).value_or(std::wstring());
}

std::string Escape(const std::wstring& value) {
    std::string out;
    for (char c : Utf8(value)) {
        switch (c) {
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
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char c = field[++i];
        out += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
    }
    return Wide(out);
}

std::string Number(double value) {
    return text::Format("%.17g", value);
}

std::string Vertex(const MapPoint& p) {
    return Number(p.x) + " " + Number(p.y) + " " + Number(p.z);
}

std::wstring ValueText(const AttributeValue& value, int type) {
    switch (type) {
    case kFieldNumeric:
        return text::Format(L"%.17g", value.number);
    case kFieldLogical:
        return value.logical != 0 ? L"1" : L"0";
    case kFieldDate:
        return text::Format(L"%04d-%02d-%02d", value.date[2], value.date[1], value.date[0]);
    case kFieldDateTime:
        return text::Format(L"%04d-%02d-%02d %02d:%02d:%02d", value.dateTime[2], value.dateTime[1], value.dateTime[0],
                            value.dateTime[3], value.dateTime[4], value.dateTime[5]);
    case kFieldTime:
        return text::Format(L"%02d:%02d:%02d", value.time[2], value.time[1], value.time[0]);
    default:
        return std::wstring(value.text, wcsnlen(value.text, kAttributeTextLength));
    }
}

void SetValue(AttributeValue& value, int type, const std::wstring& text) {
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
        swscanf(text.c_str(), L"%d-%d-%d", &a, &b, &c);
        value.date[0] = c, value.date[1] = b, value.date[2] = a;
        break;
    case kFieldDateTime:
        swscanf(text.c_str(), L"%d-%d-%d %d:%d:%d", &a, &b, &c, &d, &e, &f);
        value.dateTime[0] = c, value.dateTime[1] = b, value.dateTime[2] = a;
        value.dateTime[3] = d, value.dateTime[4] = e, value.dateTime[5] = f;
        break;
    case kFieldTime:
        swscanf(text.c_str(), L"%d:%d:%d", &a, &b, &c);
        value.time[0] = c, value.time[1] = b, value.time[2] = a;
        break;
    default:
        SetAttributeText(value, text);
    }
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

bool ParseVertex(const std::string& text, MapPoint& p) {
    const char* at = text.c_str();
    const char* end = nullptr;
    double* members[] = {&p.x, &p.y, &p.z};
    for (double* member : members) {
        *member = text::StrToD(at, &end);
        if (end == at)
            return false;
        at = end;
    }
    return *at == '\0';
}

} // namespace

bool DumpLayer(VectorStorage& storage, const std::string& kind, std::ostream& out, std::string& error) {
    double extent[4];
    storage.GetExtent(extent);
    out << "kind\t" << kind << "\n";
    out << "extent\t" << Number(extent[0]) << '\t' << Number(extent[1]) << '\t' << Number(extent[2]) << '\t'
        << Number(extent[3]) << "\n";
    out << "geometry\t" << storage.GetGeometryType() << '\t' << storage.HasZ() << "\n";
    const int fields = storage.GetFieldCount();
    std::vector<int> types;
    for (int k = 0; k < fields; ++k) {
        wchar_t name[256];
        storage.GetFieldName(k, name, 256);
        types.push_back(storage.GetFieldType(k));
        out << "field\t" << Escape(name) << '\t' << types.back() << '\t' << storage.GetFieldWidth(k) << '\t'
            << storage.GetFieldDecimals(k) << "\n";
    }
    std::unique_ptr<Line> line = storage.NewLine();
    AttributeValues values{};
    for (int i = 0; i < storage.GetFeatureCount(); ++i) {
        const int featureKind = storage.GetFeatureKind(i);
        std::string vertices;
        bool hasGeometry = true;
        if (featureKind == kGeometryPoint) {
            MapPoint p;
            if (storage.GetPoint(i, p))
                vertices = Vertex(p);
            else
                hasGeometry = false;
        } else if (line == nullptr || !storage.GetLine(i, *line)) {
            hasGeometry = false;
        } else {
            Line::Guard guard(*line);
            for (int part = 0; part < line->GetPartCount(); ++part) {
                int first = 0, end = 0;
                line->GetPartRange(part, first, end);
                if (part > 0)
                    vertices += '|';
                for (int v = first; v < end; ++v) {
                    MapPoint p;
                    line->GetPoint(v, p);
                    vertices += (v > first ? ";" : "") + Vertex(p);
                }
            }
        }
        const bool attributes = storage.ReadAttributes(i, values, nullptr) != 0;
        if (!hasGeometry && !attributes)
            continue; // a deleted feature
        if (!attributes) {
            error = "feature " + std::to_string(i) + ": attributes cannot be read";
            return false;
        }
        out << "feature\t" << i << '\t' << featureKind << '\t' << vertices;
        for (int k = 0; k < fields && k < kAttributeSlots; ++k)
            out << '\t' << Escape(ValueText(values[k], types[k]));
        out << "\n";
    }
    return static_cast<bool>(out);
}

bool LoadLayer(std::istream& in, VectorStorage& storage, std::string& error) {
    std::string line;
    int number = 0;
    bool created = false;
    std::vector<int> types;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> f = SplitTabs(line);
        if (f[0] == "geometry") {
            if (f.size() < 3 || created)
                return fail("bad geometry line");
            if (!storage.Create(text::Atoi(f[1].c_str()), text::Atoi(f[2].c_str())))
                return fail("Create failed");
            created = true;
        } else if (f[0] == "field") {
            if (!created || f.size() < 5)
                return fail("a field needs the geometry line first and four values");
            const int type = text::Atoi(f[2].c_str());
            const std::wstring name = Unescape(f[1]);
            // A kind with fixed fields (a survey job's Id and Description) made them in Create.
            wchar_t existing[256] = {};
            const int k = static_cast<int>(types.size());
            const bool made = k < storage.GetFieldCount() && name == storage.GetFieldName(k, existing, 256);
            if (!made && !storage.AddField(type, name.c_str(), text::Atoi(f[3].c_str()), text::Atoi(f[4].c_str())))
                return fail("AddField failed");
            types.push_back(type);
        } else if (f[0] == "feature") {
            if (!created || f.size() < 4)
                return fail("a feature needs the geometry line first and three values");
            if (f[3].find('|') != std::string::npos)
                return fail("a feature of several parts cannot be loaded: the storages add one part");
            AttributeValues values{};
            for (size_t k = 0; k < types.size() && 4 + k < f.size() && k < kAttributeSlots; ++k)
                SetValue(values[k], types[k], Unescape(f[4 + k]));
            std::vector<MapPoint> vertices;
            std::stringstream list(f[3]);
            std::string item;
            while (std::getline(list, item, ';')) {
                MapPoint p;
                if (!ParseVertex(item, p))
                    return fail("bad vertex \"" + item + "\"");
                vertices.push_back(p);
            }
            if (text::Atoi(f[2].c_str()) == kGeometryPoint) {
                if (vertices.size() != 1)
                    return fail("a point has one vertex");
                if (!storage.AddPoint(vertices[0], values, nullptr))
                    return fail("AddPoint failed");
            } else {
                std::unique_ptr<Line> shape = storage.NewLine();
                if (shape == nullptr)
                    return fail("the storage holds no lines");
                for (const MapPoint& p : vertices)
                    if (shape->AddPoint(p) < 0)
                        return fail("the line is full");
                if (!storage.AddLine(*shape, values))
                    return fail("AddLine failed");
            }
        } else if (f[0] != "kind" && f[0] != "extent" && !line.empty()) {
            return fail("unknown record \"" + f[0] + "\"");
        }
    }
    if (!created)
        return fail("no geometry line");
    return storage.Commit() ? true : fail("Commit failed");
}
