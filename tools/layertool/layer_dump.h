// The layer tool's dump: a plain, stable text form of a layer that peer checks compare with what
// GDAL prints, and that "load" writes back into a new layer of any kind. The format is described
// in kDumpFormatHelp, which the tool prints with --help.
#pragma once

#include "app/map/vector_storage.h"

#include <iosfwd>
#include <string>

extern const char* const kDumpFormatHelp;

// Prints an opened storage; false (with the reason) when a feature cannot be read.
bool DumpLayer(VectorStorage& storage, const std::string& kind, std::ostream& out, std::string& error);
// Reads a dump and writes it into the storage (constructed on its path, not yet created) through
// Create, AddField and AddPoint or AddLine; false with the reason and the dump line number.
bool LoadLayer(std::istream& in, VectorStorage& storage, std::string& error);
