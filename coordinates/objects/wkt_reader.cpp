#include "coordinates/objects/wkt_reader.h"

#include "coordinates/objects/coordinate_system_factory.h"

CTULMWktReader::CTULMWktReader(CTULMCoordinateSystemFactory* factory) : m_Factory(factory) {}

CTULMWktReader::~CTULMWktReader() = default;

void CTULMWktReader::SetInput(const wchar_t* text) {
    m_Text = text != nullptr ? text : L"";
    m_Result = nullptr;
}

int CTULMWktReader::Parse() { return 1; }

void CTULMWktReader::Tokenize() {}
