// The WKT reader behind CTULMCoordinateSystemFactory::CreateFromWKT. Internal to the library.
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
    // 0 when the whole text was accepted, 1 after a syntax error.
    int Parse();
    // The outermost system of the last parse, or null; an error after it was complete keeps it.
    const CS_CoordinateSystem* GetResult() const { return m_Result; }

    enum TokenKind : int;
    struct Token {
        int kind;
        int start;  // offset of the token in the text
        int length; // characters
    };

private:
    friend class WktGrammar;
    void Tokenize();

    CTULMCoordinateSystemFactory* m_Factory;
    std::wstring m_Text;
    std::vector<Token> m_Tokens;
    const CS_CoordinateSystem* m_Result = nullptr;
};
