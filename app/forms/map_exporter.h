// Copies a whole job map into a map of another format (the DXF export): every feature of every
// vector layer into the target layer at the same position, with its attribute values as text.
// The target's layers and text fields are made by the caller.
#pragma once

#include "app/forms/attribute_text.h"

#include <string>

class Map;
class VectorStorage;

// A value of a field of type `type` as the export writes it: text as it stands, numbers with the
// field's decimals, yes/no as the words, dates and dates with time in the user's locale and times
// as "hh:mm:ss". A date out of range, a date and time whose clock is out of range (hour above 23,
// minute or second above 59, or below 0) and any other type give an empty text.
std::wstring ExportValueText(int type, const AttributeValue& value, int decimals, const AttributeWords& words);

class MapExporter {
public:
    MapExporter(Map& source, Map& target);
    // Copies; the first feature that cannot be read or added stops the run. It touches no window, so
    // it may run on a worker while nothing else uses the two maps' storages.
    void Run();
    bool Succeeded() const { return succeeded_; }

private:
    bool CopyFeature(VectorStorage& from, VectorStorage& to, int feature);
    Map& source_;
    Map& target_;
    AttributeWords words_;
    bool succeeded_ = false;
};
