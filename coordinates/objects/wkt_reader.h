// The WKT reader behind CTULMCoordinateSystemFactory::CreateFromWKT. Internal to the library.
//
// The text is cut into tokens once; the grammar then runs twice over them. The first run only
// checks the syntax. The second builds the objects through the factory: all of them when the whole
// text was accepted, otherwise only those completed before the first PROJECTION element (the point
// after which the choice between another PARAMETER and the projected system's UNIT is settled only
// by reading on to the end) and before the error.
#pragma once

#include <string>
#include <vector>

class CTULMCoordinateSystemFactory;
class CS_CoordinateSystem;

class CTULMWktReader {
public:
    explicit CTULMWktReader(CTULMCoordinateSystemFactory* factory);
    CTULMWktReader(const CTULMWktReader&) = delete;
    CTULMWktReader& operator=(const CTULMWktReader&) = delete;
    ~CTULMWktReader();

    // Takes a copy of the text, moves to its start and clears the result.
    void SetInput(const wchar_t* text);
    // 0 when the whole text was accepted, 1 after a syntax error. A refused text (no system built)
    // leaves one line in the library's message sink naming the element that stopped it.
    int Parse();
    // The outermost system of the last parse, or null; an error after it was complete keeps it.
    const CS_CoordinateSystem* GetResult() const { return m_Result; }

    struct Token {
        int kind;    // a keyword, INTEGER, REAL, STRING, a sign, end of text or unrecognised
        int start;   // offset of the value in the text (a string's without its quotes)
        int length;  // characters of the value
        int integer; // INTEGER tokens
        double real; // INTEGER and REAL tokens
    };

private:
    friend class WktGrammar;
    void Tokenize();
    // One line naming the element whose text stopped the parse at the given token.
    std::wstring RefusalLine(size_t at) const;

    CTULMCoordinateSystemFactory* m_Factory;
    std::wstring m_Text;
    std::vector<Token> m_Tokens;
    const CS_CoordinateSystem* m_Result = nullptr;
};
