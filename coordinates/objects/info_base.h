// The common attributes that every concrete object adds to its interface: name, authority and
// authority code, each a wide field of 254 characters and a terminator.
#pragma once

#include "coordinates/objects/cs_interfaces.h"
#include "tulm_export.h"

// Copies at most 254 UTF-16 code units of text and the terminator (a character beyond the basic
// plane counts two); a null text stores the empty text.
TULM_API void TULMCopyText(wchar_t (&destination)[255], const wchar_t* source);

template <class Interface> class TULM_API CTULMInfoBase : public Interface {
public:
    const wchar_t* GetName() const override { return m_Name; }
    const wchar_t* GetAuthority() const override { return m_Authority; }
    const wchar_t* GetAuthorityCode() const override { return m_AuthorityCode; }
    const wchar_t* GetAlias() const override { return nullptr; }
    const wchar_t* GetAbbreviation() const override { return nullptr; }
    const wchar_t* GetRemarks() const override { return nullptr; }
    const wchar_t* GetXML() const override { return nullptr; }
    void SetName(const wchar_t* name) override { TULMCopyText(m_Name, name); }
    void SetAuthority(const wchar_t* authority) { TULMCopyText(m_Authority, authority); }
    void SetAuthorityCode(const wchar_t* code) { TULMCopyText(m_AuthorityCode, code); }

protected:
    CTULMInfoBase() = default;
    CTULMInfoBase(const CTULMInfoBase&) = default;
    ~CTULMInfoBase() = default;

    // The texts through the source's getters, as every operator= takes them; the reference count
    // stays.
    void AssignInfo(const CS_Info& source) {
        TULMCopyText(m_Name, source.GetName());
        TULMCopyText(m_Authority, source.GetAuthority());
        TULMCopyText(m_AuthorityCode, source.GetAuthorityCode());
    }

    wchar_t m_Name[255] = {};
    wchar_t m_Authority[255] = {};
    wchar_t m_AuthorityCode[255] = {};
};
