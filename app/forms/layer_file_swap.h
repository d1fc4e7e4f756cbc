// Puts the copy of a layer written under a new field schema ("new" + name beside the layer) in
// place of the layer's own files. The layer's files must be closed meanwhile. Every copy file is
// first copied to a temporary name beside its target; only when all of them are there are they
// renamed over the old files, so a copy that fails half-way leaves the old layer whole and the
// "new" copy where it was. Qt-free.
#pragma once

#include <string>

// `layerPath` is the layer's file ("\My Documents\roads.shp"), `layerName` its name ("roads") and
// `copyName` the copy's name ("newroads"), both without extension, in the layer's folder. True when
// the copy replaced the layer (the "new" files and the old mandatory-field list then gone); false
// when it could not, with the old files as they were and the copy kept.
bool SwapInLayerCopy(const std::wstring& layerPath, const std::wstring& layerName, const std::wstring& copyName);
