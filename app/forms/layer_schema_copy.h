// Writes a layer that already holds data again under the new field definitions: a complete copy
// beside it, named by putting "new" before the layer's name ("\job\trees.shp" becomes
// "\job\newtrees.shp"), holding every feature of the old layer with its values in the old fields
// and empty new fields. The old files stay untouched; the layers page puts the copy in place after
// the layer sheet is confirmed.
#pragma once

#include <functional>
#include <string>

#include "app/forms/attribute_definitions.h"

class Map;
class VectorLayer;

// The copy's path: the last "<name>." of the layer's file path becomes "new<name>."; empty when
// the path does not hold the name followed by a ".".
std::wstring SchemaCopyPath(const std::wstring& layerPath, const std::wstring& layerName);

struct SchemaCopyResult {
    bool created = false;   // the copy's file could be made
    int fieldsCreated = 0;  // definitions the copy's storage took
    std::wstring layerName; // the copy's layer name, set once every feature is written; empty otherwise
};

// Creates the copy through `map` (not added to it) with the old storage's geometry kind and
// height flag, adds the definitions in order (`refused` is called with the index of each one the
// storage does not take), marks the created mandatory ones by their position in `defs`, copies the
// MIF extent under the integer-width rule, then every feature, and saves the copy's mandatory
// list. A copy that cannot be created leaves `created` false and writes nothing. Everything but
// the copy of the features runs on the calling thread; that copy, which touches the two storages
// alone, is handed to `runCopy` (which may run it on a worker and must return once it has run).
SchemaCopyResult WriteSchemaCopy(
    Map& map, VectorLayer& old, const AttributeFieldDef* defs, int count, bool integerWidth,
    const std::function<void(int)>& refused,
    const std::function<void(const std::function<void()>&)>& runCopy = [](const std::function<void()>& copy) {
        copy();
    });
