// The values of a line or area being logged, kept beside its ".log" recovery file as "<name>.val",
// so that a feature stored again after a crash carries what the user typed for it. The file holds
// one record per field, in field order: the field type (one byte) and the value serialised by that
// type, little-endian: text as a 32-bit count of UTF-16 code units and the UTF-16LE text, a number
// as an IEEE double, a flag as one byte, a date, date and time or time as 3, 6 or 3 signed 32-bit
// integers in the slot's order.
#pragma once

#include <string>
#include <string_view>

#include "app/map/attribute_value.h"

// Writes the first `count` slots of `values` for fields of `types`; false when the file was not
// written.
bool SaveRecoveryValues(const std::wstring& recoveryName, const int* types, int count, const AttributeValue* values);
// The bytes SaveRecoveryValues writes.
std::string FormatRecoveryValues(const int* types, int count, const AttributeValue* values);
// Reads the values file of `recoveryName` into `values`. A record whose type differs from the
// field's, a short or overlong file, or a missing one leaves the slots from there on as they were;
// false unless every field was read.
bool LoadRecoveryValues(const std::wstring& recoveryName, const int* types, int count, AttributeValue* values);
bool ParseRecoveryValues(std::string_view bytes, const int* types, int count, AttributeValue* values);
void DeleteRecoveryValues(const std::wstring& recoveryName);
