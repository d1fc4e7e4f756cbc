/*
 * Turns a WKT text into coordinate system objects made by a factory. SetInput stores the text;
 * Parse cuts it into tokens and runs the grammar twice over the same list, first to check the
 * syntax without creating anything, then to build. The production of an element reads from its
 * keyword to its closing bracket and calls the productions of the elements inside, so parts are
 * built before the system that needs them. When a text is refused and nothing came out of it, the
 * token where the first run stopped supplies the message.
 */
#include "coordinates/objects/wkt_reader.h"

#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <locale.h>
#include <string>

#include "coordinates/objects/tulm.h"
#include "coordinates/objects/tulm_internal.h"

namespace {

// Token kinds: the keywords keep the numbers of the keyword table; signs are their own character.
enum : int {
    // Zero and the negative kinds cannot clash with the code of a sign or with a keyword number.
    kEnd = 0,
    kUnrecognised = -1,
    kOtherSign = -2, // any character the grammar has no use for
    // Keywords start above the codes of the three signs, 44, 91 and 93, which serve as kinds too.
    // IsElementKeyword tests the range from here to kThreeDim, so a new element keyword belongs
    // inside it, before kInteger.
    kAuthority = 257,
    kAxis,
    kCompdCs,
    kConcatMt,
    kDatum,
    kDown,
    kEast,
    kFittedCs,
    kGeocCs,
    kGeogCs,
    kInverseMt,
    kLocalCs,
    kLocalDatum,
    kNorth,
    kOther,
    kParameter,
    kParamMt,
    kPassthroughMt,
    kPrimem,
    kProjCs,
    kProjection,
    kSouth,
    kSpheroid,
    kToWgs84,
    kUnit,
    kUp,
    kVertDatum,
    kVertCs,
    kWest,
    kThreeDim,
    kInteger,
    kReal,
    kString,
};

struct Keyword {
    const wchar_t* word;
    int kind;
};

// The order of the rows is free, since LookUpWord compares whole words. The words must be in upper
// case, because only the letters of the text are folded.
const Keyword kKeywords[] = {
    {L"AUTHORITY", kAuthority},
    {L"AXIS", kAxis},
    {L"COMPD_CS", kCompdCs},
    {L"CONCAT_MT", kConcatMt},
    {L"DATUM", kDatum},
    {L"DOWN", kDown},
    {L"EAST", kEast},
    {L"FITTED_CS", kFittedCs},
    {L"GEOCCS", kGeocCs},
    {L"GEOGCS", kGeogCs},
    {L"INVERSE_MT", kInverseMt},
    {L"LOCAL_CS", kLocalCs},
    {L"LOCAL_DATUM", kLocalDatum},
    {L"NORTH", kNorth},
    {L"OTHER", kOther},
    {L"PARAMETER", kParameter},
    {L"PARAM_MT", kParamMt},
    {L"PASSTHROUGH_MT", kPassthroughMt},
    {L"PRIMEM", kPrimem},
    {L"PROJCS", kProjCs},
    {L"PROJECTION", kProjection},
    {L"SOUTH", kSouth},
    {L"SPHEROID", kSpheroid},
    {L"TOWGS84", kToWgs84},
    {L"UNIT", kUnit},
    {L"UP", kUp},
    {L"VERT_DATUM", kVertDatum},
    {L"VERT_CS", kVertCs},
    {L"WEST", kWest},
    {L"THREEDIM", kThreeDim},
    {L"INTEGER", kInteger},
    {L"REAL", kReal},
    {L"STRING", kString},
};

bool IsLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_';
}
bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}
bool IsNumberStart(wchar_t c) {
    return IsDigit(c) || c == L'+' || c == L'-' || c == L'.';
}
// Signs count inside a number as well as at its start, so that an exponent stays attached: 1.5E-3
// is one token.
bool IsNumberPart(wchar_t c) {
    return IsNumberStart(c) || c == L'E' || c == L'e';
}

// Compares the folded word with each row. A shorter keyword fails at its terminator, so the loop
// never reads past it (UNITS stops at the fifth letter against UNIT), and a longer one fails the
// terminator test afterwards (VERT against VERT_DATUM). The word itself needs no terminator, only
// its length.
int LookUpWord(const wchar_t* word, int length) {
    for (const Keyword& keyword : kKeywords) {
        int i = 0;
        for (; i < length; ++i) {
            wchar_t c = word[i];
            if (c >= L'a' && c <= L'z')
                c = static_cast<wchar_t>(c - L'a' + L'A');
            if (keyword.word[i] != c)
                break;
        }
        if (i == length && keyword.word[length] == 0)
            return keyword.kind;
    }
    return kUnrecognised;
}

// Created on the first call and kept for the life of the program. With the program's own locale, a
// decimal comma setting would make strtod stop at the point and read 0.5 as 0.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// Numbers are made of ASCII digits and signs only, so the narrow copy is exact.
void ConvertNumber(const wchar_t* text, int length, CTULMWktReader::Token& token) {
    std::string narrow(static_cast<size_t>(length), '\0');
    bool real = false;
    for (int i = 0; i < length; ++i) {
        narrow[static_cast<size_t>(i)] = static_cast<char>(text[i]);
        // A point or an exponent makes the number real even when its value is whole, so 1000.0
        // cannot serve as a datum type.
        real = real || text[i] == L'.' || text[i] == L'E' || text[i] == L'e';
    }
    if (real) {
        token.kind = kReal;
        token.real = strtod_l(narrow.c_str(), nullptr, CLocale());
        token.integer = 0;
    } else {
        token.kind = kInteger;
        // strtol does not reset errno on success, so an ERANGE left by an earlier call would be
        // taken for an overflow here.
        errno = 0;
        long value = std::strtol(narrow.c_str(), nullptr, 10);
        // Integers beyond 32 bits are held at the nearest end of the range where an integer is
        // wanted (a datum type); as a number they keep their value, since the writer prints a
        // whole-valued real such as "6378921873." without its point.
        token.real = errno == ERANGE ? strtod_l(narrow.c_str(), nullptr, CLocale()) : static_cast<double>(value);
        // Clamping must come after token.real is set: 6378921873 keeps that value as a real, while
        // token.integer becomes 2147483647.
        if (value > INT_MAX)
            value = INT_MAX;
        if (value < INT_MIN)
            value = INT_MIN;
        token.integer = static_cast<int>(value);
    }
}

// One authority pair as read: name and code, applied to the object the factory returned.
struct Authority {
    // While this is false, ApplyAuthority leaves the object as the factory made it.
    bool present = false;
    std::wstring name;
    std::wstring code;
};

// The cast to Concrete is not checked at run time, so the caller must name the very class the
// factory creates for this interface. The const is removed because the factory hands out read-only
// interfaces while the authority is only known to the reader. Null passes through unchanged.
template <class Concrete, class Interface>
const Interface* ApplyAuthority(const Interface* object, const Authority& authority) {
    if (object == nullptr || !authority.present)
        return object;
    auto* concrete = const_cast<Concrete*>(static_cast<const Concrete*>(object));
    concrete->SetAuthority(authority.name.c_str());
    concrete->SetAuthorityCode(authority.code.c_str());
    return object;
}

CS_AxisInfo MakeAxis(const wchar_t* name, int orientation) {
    CS_AxisInfo axis{orientation, {}};
    TULMCopyText(axis.Name, name);
    return axis;
}

// The records used where the text leaves an element out.
const CS_AxisInfo& DefaultAxis(int index) {
    // Built on the first call and shared afterwards; index must be 0 to 2. Projected and
    // geographic systems take the first two, geocentric systems all three and vertical systems
    // only the last.
    static const CS_AxisInfo axes[3] = {MakeAxis(L"X", CS_AO_East), MakeAxis(L"Y", CS_AO_North),
                                        MakeAxis(L"Z", CS_AO_Up)};
    return axes[index];
}

// A Krovak text without axes means the method's own southing and westing (EPSG 2065, 5513),
// unless its scale and rotation parameters turn it (the ESRI east-north form). Its axes say so,
// so that the text written back is read the same way by other programs.
bool IsSouthWestKrovak(const CS_Projection* projection) {
    // The projection is null whenever the run builds nothing, since Projection sets its result
    // only while building; the default axes then stay, and nobody uses them.
    if (projection == nullptr || projection->GetType() != EPT_KROVAK)
        return false;
    // Presence alone decides: the value of such a parameter is not looked at.
    for (const wchar_t* turn : {L"x_scale", L"y_scale", L"xy_plane_rotation"})
        if (projection->GetParameter(turn) != nullptr)
            return false;
    return true;
}

const CS_WGS84ConversionInfo& DefaultConversion() {
    static const CS_WGS84ConversionInfo zero{0, 0, 0, 0, 0, 0, 0, {}};
    return zero;
}

const CS_3DIMInfo& DefaultThreeDim() {
    static const CS_3DIMInfo empty{{}, {}};
    return empty;
}

// Used for the prime meridian. The fitted systems multiply by kPi and then by 1/180 instead, which
// may differ in the last bit.
constexpr double kDegreesToRadians = 0.017453292519943295; // the double nearest to pi / 180
constexpr double kPi = 3.141592653589793;

} // namespace

// The grammar over the token list. Every production returns false on a syntax error, which ends
// the parse at once; built objects come back through the out arguments (null when not building).
class WktGrammar {
public:
    // The factory is dereferenced here, so it must not be null even for the syntax run. Tokens and
    // text are held by reference and must not change while the grammar runs.
    WktGrammar(CTULMWktReader& reader, bool buildAll)
        : m_Tokens(reader.m_Tokens), m_Text(reader.m_Text), m_Factory(*reader.m_Factory), m_Reader(reader),
          m_BuildAll(buildAll), m_Building(true) {}

    bool Run() {
        const CS_CoordinateSystem* system = nullptr;
        if (!CoordinateSystem(system))
            return false;
        // The result is stored before the end of the text is tested. A complete geographic system
        // followed by a stray comma thus leaves a result although the run returns false.
        if (m_Build)
            m_Reader.m_Result = system;
        return Accept(kEnd);
    }

    void SetBuilding(bool build) { m_Build = build; }
    // The token the run stopped at.
    size_t Position() const { return m_Pos; }

private:
    using AxisList = CBASEAxisSequence;
    using ParameterList = CBASEParameterSequence;

    // Looking past the end gives the last token again, so lookahead needs no bounds test by the
    // callers. The list must not be empty; Tokenize puts at least one token in it.
    const CTULMWktReader::Token& Tok(int ahead = 0) const {
        const size_t at = m_Pos + static_cast<size_t>(ahead);
        return at < m_Tokens.size() ? m_Tokens[at] : m_Tokens.back();
    }
    bool Is(int kind, int ahead = 0) const { return Tok(ahead).kind == kind; }
    // The position moves only on a match. After a failure it still points at the offending token,
    // which is what Position reports.
    bool Accept(int kind) {
        if (!Is(kind))
            return false;
        ++m_Pos;
        return true;
    }
    // A comma followed by the given keyword.
    bool Next(int keyword) const { return Is(L',') && Is(keyword, 1); }
    // m_Build holds for the whole run, while m_Building can drop out in the middle of it; a
    // factory call needs both.
    bool Building() const { return m_Build && m_Building; }

    // The token covers only the characters between the quotes, so the value is cut from the text
    // as it stands.
    bool String(std::wstring& value) {
        if (!Is(kString))
            return false;
        const CTULMWktReader::Token& token = Tok();
        value.assign(m_Text, static_cast<size_t>(token.start), static_cast<size_t>(token.length));
        ++m_Pos;
        return true;
    }

    // A number beyond the range of a double has no text WKT can write back, so it is refused.
    bool Number(double& value) {
        // Integer tokens qualify too, because ConvertNumber fills real for both kinds. 1E400
        // becomes infinite and fails here.
        if ((!Is(kInteger) && !Is(kReal)) || !std::isfinite(Tok().real))
            return false;
        value = Tok().real;
        ++m_Pos;
        return true;
    }

    // Takes integer tokens only; a value beyond 32 bits arrives already held at the end of the
    // range.
    bool DatumType(int& value) {
        if (!Is(kInteger))
            return false;
        value = Tok().integer;
        ++m_Pos;
        return true;
    }

    // "," KEYWORD[...] where the next element is that keyword; its absence is no error.
    template <class Value>
    bool OptionalElement(int keyword, bool (WktGrammar::*element)(Value&), Value& value, bool* present = nullptr) {
        // Tests the comma and the keyword together before moving. If another element follows, such
        // as UNIT where PARAMETER was asked for, the comma stays for the caller to accept.
        const bool next = Next(keyword);
        if (present != nullptr)
            *present = next;
        if (!next)
            return true;
        // Steps over the comma only; the element's production accepts its own keyword.
        ++m_Pos;
        return (this->*element)(value);
    }

    bool OptionalAuthority(Authority& authority) {
        return OptionalElement(kAuthority, &WktGrammar::AuthorityElement, authority);
    }

    // The end of an element: its optional authority and the closing bracket.
    bool Close(Authority& authority) { return OptionalAuthority(authority) && Accept(L']'); }

    // The end of a system with axes: all of them or none, then the end of the element.
    bool CloseSystem(CS_AxisInfo* axes, int count, Authority& authority) {
        // The axes must come first, since the authority is the last item of an element; AXIS after
        // AUTHORITY stops the parse at the comma.
        return OptionalAxes(axes, count) && Close(authority);
    }

    // Both parts must be quoted: AUTHORITY["EPSG","4326"] is read, while a bare 4326 is refused.
    bool AuthorityElement(Authority& authority) {
        if (!(Accept(kAuthority) && Accept(L'[') && String(authority.name) && Accept(L',') && String(authority.code) &&
              Accept(L']')))
            return false;
        // Set only once the closing bracket was read, so a half-read pair is never applied.
        authority.present = true;
        return true;
    }

    // Chooses by the current token without consuming it, because each production accepts its own
    // keyword. Anything but a system keyword is a syntax error.
    bool CoordinateSystem(const CS_CoordinateSystem*& system) {
        switch (Tok().kind) {
        case kGeogCs:
        case kProjCs:
            return HorzCs(system);
        case kGeocCs:
            return GeocentricCs(system);
        case kVertCs:
            return VertCs(system);
        case kCompdCs:
            return CompdCs(system);
        case kFittedCs:
            return FittedCs(system);
        case kLocalCs:
            return LocalCs(system);
        default:
            return false;
        }
    }

    bool HorzCs(const CS_CoordinateSystem*& system) {
        if (Is(kGeogCs)) {
            // A local of the exact interface is needed: a reference to a base pointer cannot bind
            // to a pointer to a derived type.
            const CS_GeographicCoordinateSystem* geographic = nullptr;
            const bool ok = GeographicCs(geographic);
            system = geographic;
            return ok;
        }
        const CS_ProjectedCoordinateSystem* projected = nullptr;
        const bool ok = ProjectedCs(projected);
        system = projected;
        return ok;
    }

    bool ProjectedCs(const CS_ProjectedCoordinateSystem*& result) {
        std::wstring name;
        const CS_GeographicCoordinateSystem* geographic = nullptr;
        const CS_Projection* projection = nullptr;
        const CS_LinearUnit* unit = nullptr;
        // The && chain runs strictly from left to right and stops at the first mismatch, so it
        // states the order of the elements as well as testing it.
        if (!(Accept(kProjCs) && Accept(L'[') && String(name) && Accept(L',') && GeographicCs(geographic) &&
              Accept(L',') && Projection(projection) && Accept(L',') && LinearUnit(unit)))
            return false;
        CS_AxisInfo axes[2] = {DefaultAxis(0), DefaultAxis(1)};
        Authority authority;
        // Must be noted before CloseSystem, which moves past the axes; afterwards given axes and
        // default axes could not be told apart.
        const bool axesGiven = Next(kAxis);
        if (!CloseSystem(axes, 2, authority))
            return false;
        if (!axesGiven && IsSouthWestKrovak(projection)) {
            axes[0] = MakeAxis(L"X", CS_AO_South);
            axes[1] = MakeAxis(L"Y", CS_AO_West);
        }
        if (Building())
            result = ApplyAuthority<CTULMProjectedCoordinateSystem>(
                m_Factory.CreateProjectedCoordinateSystem(name.c_str(), geographic, projection, unit, axes[0], axes[1]),
                authority);
        return true;
    }

    // "," AXIS "," AXIS ...: all count axes or none.
    bool OptionalAxes(CS_AxisInfo* axes, int count) {
        // The array already holds the default axes, so returning here keeps them.
        if (!Next(kAxis))
            return true;
        // Once one AXIS is seen, the full count is required: a projected system with a single axis
        // fails at the token after it, where a comma is expected.
        for (int i = 0; i < count; ++i)
            if (!(Accept(L',') && Axis(axes[i])))
                return false;
        return true;
    }

    bool Projection(const CS_Projection*& result) {
        std::wstring className;
        Authority authority;
        if (!(Accept(kProjection) && Accept(L'[') && String(className) && Close(authority)))
            return false;
        // From here on the text is read to its end before anything more is built.
        if (!m_BuildAll)
            m_Building = false;
        // The parameters follow the closed PROJECTION element as its neighbours, not inside its
        // brackets. A projection without any is accepted, with an empty list.
        ParameterList parameters;
        if (!OptionalElement(kParameter, &WktGrammar::ParameterListElement, parameters))
            return false;
        // The first argument is the name, which the text does not give separately; the quoted word
        // of PROJECTION goes in as the class name.
        if (Building())
            result = ApplyAuthority<CTULMProjection>(m_Factory.CreateProjection(L"", className.c_str(), parameters),
                                                     authority);
        return true;
    }

    // One or more KEYWORD[...] items separated by commas, added to the list in their order (the
    // list keeps as many as it holds).
    template <class Item, class List> bool Sequence(int keyword, bool (WktGrammar::*item)(Item&), List& list) {
        // The caller must stand on the first keyword. The loop ends at the first item that is not
        // followed by a comma and the same keyword, and leaves that comma unread, so PARAMETER
        // items can be followed by UNIT.
        for (;;) {
            Item value{};
            if (!(this->*item)(value))
                return false;
            list.Add(value);
            if (!Next(keyword))
                return true;
            ++m_Pos;
        }
    }

    // Only the first eleven parameters are kept.
    bool ParameterListElement(ParameterList& parameters) {
        return Sequence(kParameter, &WktGrammar::Parameter, parameters);
    }

    bool Parameter(CS_ProjectionParameter& parameter) {
        std::wstring name;
        double value = 0.0;
        if (!(Accept(kParameter) && Accept(L'[') && String(name) && Accept(L',') && Number(value) && Accept(L']')))
            return false;
        TULMCopyText(parameter.Name, name.c_str());
        parameter.Value = value;
        return true;
    }

    // The text gives datum, prime meridian and unit in this order, while the factory call below
    // takes the unit first; keep the two apart when changing either.
    bool GeographicCs(const CS_GeographicCoordinateSystem*& result) {
        std::wstring name;
        const CS_HorizontalDatum* datum = nullptr;
        const CS_PrimeMeridian* primeMeridian = nullptr;
        const CS_AngularUnit* unit = nullptr;
        if (!(Accept(kGeogCs) && Accept(L'[') && String(name) && Accept(L',') && Datum(datum) && Accept(L',') &&
              PrimeMeridian(primeMeridian) && Accept(L',') && AngularUnit(unit)))
            return false;
        CS_AxisInfo axes[2] = {DefaultAxis(0), DefaultAxis(1)};
        Authority authority;
        if (!CloseSystem(axes, 2, authority))
            return false;
        if (Building())
            result = ApplyAuthority<CTULMGeographicCoordinateSystem>(
                m_Factory.CreateGeographicCoordinateSystem(name.c_str(), unit, datum, primeMeridian, axes[0], axes[1]),
                authority);
        return true;
    }

    bool Datum(const CS_HorizontalDatum*& result) {
        std::wstring name;
        const CS_Ellipsoid* ellipsoid = nullptr;
        if (!(Accept(kDatum) && Accept(L'[') && String(name) && Accept(L',') && Spheroid(ellipsoid)))
            return false;
        // These defaults go to the factory when the text has no TOWGS84 or THREEDIM element.
        CS_WGS84ConversionInfo conversion = DefaultConversion();
        CS_3DIMInfo threeDim = DefaultThreeDim();
        Authority authority;
        // TOWGS84 may be followed by an authority or by THREEDIM, not by both.
        bool converted = false, authorised = false;
        if (!(OptionalElement(kToWgs84, &WktGrammar::ToWgs84, conversion, &converted) &&
              OptionalElement(kAuthority, &WktGrammar::AuthorityElement, authority, &authorised)))
            return false;
        // THREEDIM is looked for only after a TOWGS84 without an authority. In other cases it is
        // left unread and the bracket test below refuses the text.
        if (converted && !authorised && !OptionalElement(kThreeDim, &WktGrammar::ThreeDim, threeDim))
            return false;
        // Close is not used here, because the authority has already been dealt with above.
        if (!Accept(L']'))
            return false;
        // The text of a DATUM carries no type number, so each horizontal datum is created with the
        // classic type.
        if (Building())
            result = ApplyAuthority<CTULMHorizontalDatum>(
                m_Factory.CreateHorizontalDatum(name.c_str(), TULM_DT_HORIZONTAL_CLASSIC, ellipsoid, conversion,
                                                threeDim),
                authority);
        return true;
    }

    bool Spheroid(const CS_Ellipsoid*& result) {
        std::wstring name;
        double semiMajor = 0.0, second = 0.0;
        Authority authority;
        if (!(Accept(kSpheroid) && Accept(L'[') && String(name) && Accept(L',') && Number(semiMajor) && Accept(L',') &&
              Number(second) && Close(authority)))
            return false;
        // A second number of 298.257223563 is taken as inverse flattening, and 6356752.314 as a
        // semi-minor axis in the same unit as the first. Exactly 500 still counts as flattening,
        // since the test is strict.
        if (Building()) {
            // No inverse flattening is above 500: such a number is the semi-minor axis.
            result = ApplyAuthority<CTULMEllipsoid>(
                second > 500.0 ? m_Factory.CreateEllipsoid(name.c_str(), semiMajor, second, nullptr)
                               : m_Factory.CreateFlattenedSphere(name.c_str(), semiMajor, second, nullptr),
                authority);
        }
        return true;
    }

    bool ToWgs84(CS_WGS84ConversionInfo& conversion) {
        // All seven numbers are collected before the record is written, so a failure leaves the
        // defaults in place. With 0.554 as the sixth number of the text, the record receives
        // -0.554; the shifts and the seventh number keep their sign.
        double v[7];
        if (!(Accept(kToWgs84) && Accept(L'[')))
            return false;
        // The first number follows the bracket directly and the other six each need a comma, so a
        // shorter list such as three shifts is refused.
        for (int i = 0; i < 7; ++i)
            if (!((i == 0 || Accept(L',')) && Number(v[i])))
                return false;
        if (!Accept(L']'))
            return false;
        // The record holds the rotations with the opposite sign of the text.
        conversion = {v[0], v[1], v[2], -v[3], -v[4], -v[5], v[6], {}};
        return true;
    }

    // Both file names are required, though either may be an empty string in quotes.
    bool ThreeDim(CS_3DIMInfo& threeDim) {
        std::wstring lbf, cop;
        if (!(Accept(kThreeDim) && Accept(L'[') && String(lbf) && Accept(L',') && String(cop) && Accept(L']')))
            return false;
        TULMCopyText(threeDim.LBFFileName, lbf.c_str());
        TULMCopyText(threeDim.COPFileName, cop.c_str());
        return true;
    }

    // The longitude is read as degrees whatever angular unit the system names, since that unit
    // comes later in the text and is not known yet. A value of 90 is stored as about 1.5707963.
    bool PrimeMeridian(const CS_PrimeMeridian*& result) {
        std::wstring name;
        double longitude = 0.0;
        Authority authority;
        if (!(Accept(kPrimem) && Accept(L'[') && String(name) && Accept(L',') && Number(longitude) && Close(authority)))
            return false;
        if (Building()) {
            // The text gives degrees; the object keeps radians.
            result = ApplyAuthority<CTULMPrimeMeridian>(
                m_Factory.CreatePrimeMeridian(name.c_str(), nullptr, longitude * kDegreesToRadians), authority);
        }
        return true;
    }

    // KEYWORD["name",value(,AUTHORITY)]: units (a number) and vertical and local datums (a datum
    // type), built by create.
    template <class Concrete, class Value, class Interface, class Create>
    bool NamedValue(int keyword, bool (WktGrammar::*readValue)(Value&), const Interface*& result, Create create) {
        // The reader passed in fixes the type of value: Number fills a double for units, DatumType
        // an int for datums. The create function is called only while building, so the syntax run
        // leaves the factory alone.
        std::wstring name;
        Value value{};
        Authority authority;
        if (!(Accept(keyword) && Accept(L'[') && String(name) && Accept(L',') && (this->*readValue)(value) &&
              Close(authority)))
            return false;
        if (Building())
            result = ApplyAuthority<Concrete>(create(name.c_str(), value), authority);
        return true;
    }

    // Angular and linear units share the keyword UNIT. Only the place in the text tells them
    // apart: the production of the enclosing system asks for the one it needs.
    bool AngularUnit(const CS_AngularUnit*& result) {
        return NamedValue<CTULMAngularUnit>(
            kUnit, &WktGrammar::Number, result,
            [this](const wchar_t* name, double factor) { return m_Factory.CreateAngularUnit(name, factor); });
    }

    bool LinearUnit(const CS_LinearUnit*& result) {
        return NamedValue<CTULMLinearUnit>(
            kUnit, &WktGrammar::Number, result,
            [this](const wchar_t* name, double factor) { return m_Factory.CreateLinearUnit(name, factor); });
    }

    // The direction is a bare keyword, not a string: AXIS["X",EAST] is read, while
    // AXIS["X","EAST"] is refused.
    bool Axis(CS_AxisInfo& axis) {
        std::wstring name;
        if (!(Accept(kAxis) && Accept(L'[') && String(name) && Accept(L',')))
            return false;
        int orientation;
        switch (Tok().kind) {
        case kNorth:
            orientation = CS_AO_North;
            break;
        case kSouth:
            orientation = CS_AO_South;
            break;
        case kEast:
            orientation = CS_AO_East;
            break;
        case kWest:
            orientation = CS_AO_West;
            break;
        case kUp:
            orientation = CS_AO_Up;
            break;
        case kDown:
            orientation = CS_AO_Down;
            break;
        case kOther:
            orientation = CS_AO_Other;
            break;
        default:
            return false;
        }
        ++m_Pos;
        if (!Accept(L']'))
            return false;
        // Written last, so that a faulty element leaves the caller's axis as it was.
        axis = MakeAxis(name.c_str(), orientation);
        return true;
    }

    bool GeocentricCs(const CS_CoordinateSystem*& result) {
        std::wstring name;
        const CS_HorizontalDatum* datum = nullptr;
        const CS_PrimeMeridian* primeMeridian = nullptr;
        const CS_LinearUnit* unit = nullptr;
        if (!(Accept(kGeocCs) && Accept(L'[') && String(name) && Accept(L',') && Datum(datum) && Accept(L',') &&
              PrimeMeridian(primeMeridian) && Accept(L',') && LinearUnit(unit)))
            return false;
        // Without axes in the text, a geocentric system gets X east, Y north and Z up.
        CS_AxisInfo axes[3] = {DefaultAxis(0), DefaultAxis(1), DefaultAxis(2)};
        Authority authority;
        if (!CloseSystem(axes, 3, authority))
            return false;
        if (Building())
            result = ApplyAuthority<CTULMGeocentricCoordinateSystem>(
                m_Factory.CreateGeocentricCoordinateSystem(name.c_str(), unit, datum, primeMeridian, axes[0], axes[1],
                                                           axes[2]),
                authority);
        return true;
    }

    bool VertCs(const CS_CoordinateSystem*& result) {
        std::wstring name;
        const CS_VerticalDatum* datum = nullptr;
        const CS_LinearUnit* unit = nullptr;
        if (!(Accept(kVertCs) && Accept(L'[') && String(name) && Accept(L',') && VertDatum(datum) && Accept(L',') &&
              LinearUnit(unit)))
            return false;
        CS_AxisInfo axis = DefaultAxis(2);
        Authority authority;
        // One axis is handed over as an array of length one, so the same rule of all or none
        // applies.
        if (!CloseSystem(&axis, 1, authority))
            return false;
        if (Building())
            result = ApplyAuthority<CTULMVerticalCoordinateSystem>(
                m_Factory.CreateVerticalCoordinateSystem(name.c_str(), datum, unit, axis), authority);
        return true;
    }

    bool VertDatum(const CS_VerticalDatum*& result) {
        return NamedValue<CTULMVerticalDatum>(
            kVertDatum, &WktGrammar::DatumType, result,
            [this](const wchar_t* name, int type) { return m_Factory.CreateVerticalDatum(name, type); });
    }

    bool LocalDatum(const CS_LocalDatum*& result) {
        return NamedValue<CTULMLocalDatum>(
            kLocalDatum, &WktGrammar::DatumType, result,
            [this](const wchar_t* name, int type) { return m_Factory.CreateLocalDatum(name, type); });
    }

    // Unlike the other systems, a local one has no default axes: the comma and at least one AXIS
    // after the unit are required.
    bool LocalCs(const CS_CoordinateSystem*& result) {
        std::wstring name;
        const CS_LocalDatum* datum = nullptr;
        const CS_LinearUnit* unit = nullptr;
        AxisList axes;
        // Only the first three axes are kept.
        if (!(Accept(kLocalCs) && Accept(L'[') && String(name) && Accept(L',') && LocalDatum(datum) && Accept(L',') &&
              LinearUnit(unit) && Accept(L',') && Sequence(kAxis, &WktGrammar::Axis, axes)))
            return false;
        Authority authority;
        if (!Close(authority))
            return false;
        if (Building())
            result = ApplyAuthority<CTULMLocalCoordinateSystem>(
                m_Factory.CreateLocalCoordinateSystem(name.c_str(), datum, unit, axes), authority);
        return true;
    }

    bool CompdCs(const CS_CoordinateSystem*& result) {
        std::wstring name;
        const CS_CoordinateSystem* head = nullptr;
        const CS_CoordinateSystem* tail = nullptr;
        if (!(Accept(kCompdCs) && Accept(L'[') && String(name) && Accept(L',')))
            return false;
        // head_cs: local_cs, horz_cs or fitted_cs; a fitted head must be a local grid.
        if (Is(kLocalCs)) {
            if (!LocalCs(head))
                return false;
        } else if (Is(kGeogCs) || Is(kProjCs)) {
            if (!HorzCs(head))
                return false;
        } else if (Is(kFittedCs)) {
            if (!FittedCs(head))
                return false;
            // Only a building run can see the type, since head is null in the syntax run. A fitted
            // system of the wrong type is therefore no syntax error: the text is still accepted,
            // but no compound system is built and the result stays null. The same holds for the
            // tail.
            if (head != nullptr && head->GetObjectType() != TULM_FITTED_HORIZONTAL_CS)
                head = nullptr;
        } else {
            return false;
        }
        if (!Accept(L','))
            return false;
        // tail_cs: vert_cs or fitted_cs; a fitted tail must be a height correction.
        if (Is(kVertCs)) {
            if (!VertCs(tail))
                return false;
        } else if (Is(kFittedCs)) {
            if (!FittedCs(tail))
                return false;
            if (tail != nullptr && tail->GetObjectType() != TULM_FITTED_VERTICAL_CS)
                tail = nullptr;
        } else {
            return false;
        }
        Authority authority;
        if (!Close(authority))
            return false;
        // Both parts must exist; in a refused text, or after a type mismatch above, one of them
        // may be null.
        if (Building() && head != nullptr && tail != nullptr)
            result = ApplyAuthority<CTULMCompoundCoordinateSystem>(
                m_Factory.CreateCompoundCoordinateSystem(name.c_str(), head, tail), authority);
        return true;
    }

    bool FittedCs(const CS_CoordinateSystem*& result) {
        std::wstring name, classification;
        ParameterList parameters;
        bool hasList = false;
        // The transformation is written as PARAM_MT["class",PARAMETER[...],...] and stands before
        // the base system. hasList records whether any parameter was given.
        if (!(Accept(kFittedCs) && Accept(L'[') && String(name) && Accept(L',') && Accept(kParamMt) && Accept(L'[') &&
              String(classification) &&
              OptionalElement(kParameter, &WktGrammar::ParameterListElement, parameters, &hasList)))
            return false;
        if (!(Accept(L']') && Accept(L',')))
            return false;
        // base_cs: horz_cs or vert_cs.
        const CS_CoordinateSystem* base = nullptr;
        // The base cannot itself be fitted, compound, local or geocentric, so fitted systems do
        // not nest.
        if (Is(kGeogCs) || Is(kProjCs)) {
            if (!HorzCs(base))
                return false;
        } else if (Is(kVertCs)) {
            if (!VertCs(base))
                return false;
        } else {
            return false;
        }
        // A fitted system takes no authority of its own: an AUTHORITY after the base stops the
        // parse at the comma.
        if (!Accept(L']'))
            return false;
        if (!Building())
            return true;
        // A value comes from the first parameter of exactly that name, else the default.
        auto value = [&](const wchar_t* parameterName, double fallback) {
            // Parameter names are compared with their case, so a lower-case k does not set K,
            // which then keeps its default of 1. Of two parameters with the same name, the first
            // counts.
            if (hasList)
                for (int i = 0; i < parameters.GetSize(); ++i)
                    if (std::wcscmp(parameters[i].Name, parameterName) == 0)
                        return parameters[i].Value;
            return fallback;
        };
        // The classification is compared without regard to case. Any other word leaves the result
        // null but is still accepted as syntax. Beta, L0 and G0 are given in degrees and passed on
        // in radians, so 180 becomes pi; the other values go on unchanged.
        if (tulm::EqualNoCase(classification.c_str(), L"Local_Grid")) {
            result = m_Factory.CreateFittedHorizontalCoordinateSystem(
                name.c_str(), base, value(L"E0", 0.0), value(L"N0", 0.0), value(L"K", 1.0), value(L"DE", 0.0),
                value(L"DN", 0.0), value(L"Beta", 0.0) * kPi * (1.0 / 180.0));
        } else if (tulm::EqualNoCase(classification.c_str(), L"Linear_Correction")) {
            result = m_Factory.CreateFittedVerticalCoordinateSystem(
                name.c_str(), base, value(L"dH", 0.0), value(L"Gl", 0.0), value(L"Gg", 0.0),
                value(L"L0", 0.0) * kPi * (1.0 / 180.0), value(L"G0", 0.0) * kPi * (1.0 / 180.0));
        }
        return true;
    }

    // References into the reader, so a grammar object must not outlive the Parse call that made
    // it.
    const std::vector<CTULMWktReader::Token>& m_Tokens;
    const std::wstring& m_Text;
    CTULMCoordinateSystemFactory& m_Factory;
    CTULMWktReader& m_Reader;
    // Only moves forward: each choice is made by looking at most one token ahead, so no production
    // ever has to go back.
    size_t m_Pos = 0;
    const bool m_BuildAll; // the text was accepted: build everything
    bool m_Building;       // cleared at the first PROJECTION element unless m_BuildAll
    bool m_Build = false;  // false in the syntax-only run
};

CTULMWktReader::CTULMWktReader(CTULMCoordinateSystemFactory* factory) : m_Factory(factory) {}

CTULMWktReader::~CTULMWktReader() = default;

void CTULMWktReader::SetInput(const wchar_t* text) {
    // The text is copied, so the caller may free its own after the call. Null is read as a text
    // without any characters.
    m_Text = text != nullptr ? text : L"";
    m_Tokens.clear();
    m_Result = nullptr;
}

int CTULMWktReader::Parse() {
    // Held over both runs and the message. Factory calls made by the grammar may take the lock
    // again, since it is recursive.
    tulm::Guard guard(tulm::LibraryMutex());
    m_Result = nullptr;
    Tokenize();
    // Finds out whether the whole text is valid before the factory is asked for anything; m_Build
    // stays false in this run.
    WktGrammar check(*this, false);
    const bool accepted = check.Run();
    // In a refused text this run still builds what stands before the first PROJECTION. A GEOGCS
    // element followed by a stray comma yields its system, while a PROJCS element with the same
    // comma yields no result, although its inner geographic system has been created.
    WktGrammar build(*this, accepted);
    build.SetBuilding(true);
    // The return value is not needed, as the first run has already given the verdict on the same
    // tokens.
    build.Run();
    if (!accepted && m_Result == nullptr)
        tulm::ShowMessage(RefusalLine(check.Position()).c_str());
    // 0 speaks for the syntax only: m_Result can be null after it, for example with an unknown
    // fitted classification, so callers must test both.
    return accepted ? 0 : 1;
}

namespace {
// Relies on the order of the enumeration. The range takes in direction words such as NORTH too.
bool IsElementKeyword(int kind) {
    return kind >= kAuthority && kind <= kThreeDim;
}
} // namespace

std::wstring CTULMWktReader::RefusalLine(size_t at) const {
    // The innermost element still open at the token the grammar stopped at.
    size_t element = m_Tokens.size();
    // A stack of keyword positions: a bracket after a keyword pushes, a closing one pops, so the
    // last entry is the innermost element not yet closed.
    std::vector<size_t> open;
    // Starts at 1 because each step looks at the token before it.
    for (size_t i = 1; i < at && i < m_Tokens.size(); ++i) {
        if (m_Tokens[i].kind == L'[' && IsElementKeyword(m_Tokens[i - 1].kind))
            open.push_back(i - 1);
        else if (m_Tokens[i].kind == L']' && !open.empty())
            open.pop_back();
    }
    if (!open.empty())
        element = open.back();
    auto textOf = [this](const Token& token) {
        // At most 40 characters of a token are quoted, which keeps the message to a short line.
        const size_t length = token.length < 40 ? static_cast<size_t>(token.length) : 40;
        return m_Text.substr(static_cast<size_t>(token.start), length);
    };
    std::wstring line = L"Coordinate system text refused";
    if (element < m_Tokens.size()) {
        line += L" in " + textOf(m_Tokens[element]);
        // The element's name, where it has one.
        if (element + 2 < m_Tokens.size() && element + 2 < at && m_Tokens[element + 2].kind == kString)
            line += L"[\"" + textOf(m_Tokens[element + 2]) + L"\"]";
    }
    // With GEOGCS["A",UNIT["m",1]] the grammar stops at UNIT, where DATUM is due, and the line
    // reads: Coordinate system text refused in GEOGCS["A"] at character 12: unexpected UNIT.
    const Token& stop = m_Tokens[at < m_Tokens.size() ? at : m_Tokens.size() - 1];
    if (stop.kind == kEnd) {
        line += L": the text ends early";
    } else {
        // Positions are shown counting from 1. A quoted string's start lies one past its opening
        // quote, so without the added 1 it gives the place of the quote itself.
        line += L" at character " + std::to_wstring(stop.start + (stop.kind == kString ? 0 : 1)) + L": ";
        // A length of zero marks the unclosed string; an unknown word is also unrecognised but has
        // a length, and is quoted as unexpected below.
        if (stop.kind == kUnrecognised && stop.length == 0)
            line += static_cast<size_t>(stop.start) < m_Text.size() && m_Text[static_cast<size_t>(stop.start)] == L'"'
                        ? L"a string without its closing quote"
                        : L"unrecognised text";
        else
            line += L"unexpected " + (stop.kind == kString ? L"\"" + textOf(stop) + L"\"" : textOf(stop));
    }
    return line;
}

void CTULMWktReader::Tokenize() {
    m_Tokens.clear();
    const wchar_t* text = m_Text.c_str();
    const int size = static_cast<int>(m_Text.size());
    int i = 0;
    for (;;) {
        while (i < size && (text[i] == L' ' || text[i] == L'\t' || text[i] == L'\n' || text[i] == L'\r'))
            ++i;
        // Starts out as the end token, so it can be stored unchanged when only blanks were left.
        Token token{kEnd, i, 0, 0, 0.0};
        if (i >= size) {
            m_Tokens.push_back(token);
            return;
        }
        const wchar_t c = text[i];
        int end = i + 1;
        // Letters are tested before numbers, so E5 is a word. Digits may follow the first letter,
        // which keeps TOWGS84 in one piece.
        if (IsLetter(c)) {
            while (end < size && (IsLetter(text[end]) || IsDigit(text[end])))
                ++end;
            token.kind = LookUpWord(text + i, end - i);
            token.length = end - i; // the bare word STRING stands for itself
        } else if (IsNumberStart(c)) {
            while (end < size && IsNumberPart(text[end]))
                ++end;
            token.length = end - i;
            ConvertNumber(text + i, end - i, token);
        } else if (c == L'"') {
            // The next quote ends the string; there is no escape for a quote inside it. Blanks and
            // brackets in between belong to the string.
            while (end < size && text[end] != L'"')
                ++end;
            if (end >= size) {
                // Start stays on the opening quote and the length stays 0, which is how
                // RefusalLine recognises this case.
                token.kind = kUnrecognised;
            } else {
                token.kind = kString;
                token.start = i + 1;
                // For "AB" with its opening quote at 5, end is 8, so the start is 6 and the length
                // 2; end then moves to 9, past the closing quote.
                token.length = end - i - 1;
                ++end;
            }
        } else {
            // Only the three signs of the grammar keep their own code, so that no character can
            // pass for a keyword number.
            token.kind = c == L'[' || c == L']' || c == L',' ? static_cast<int>(c) : kOtherSign;
            // The character ā, for instance, has code 257, the number of kAuthority; as kOtherSign
            // it cannot be taken for that keyword.
            token.length = 1;
        }
        m_Tokens.push_back(token);
        // Nothing after an unrecognised token can be accepted; stop cutting there.
        if (token.kind == kUnrecognised) {
            // The list then ends in an unrecognised token instead of kEnd, so Run cannot reach a
            // valid end.
            m_Tokens.push_back(Token{kUnrecognised, end, 0, 0, 0.0});
            return;
        }
        i = end;
    }
}
