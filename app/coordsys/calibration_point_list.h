// The job's calibration point list: a text file beside the job (".cpl"), one point a line in the
// ANSI code page, "name, use, local E, N, h, residual hor, ver, GNSS E, N, h, RMS hor, ver".
// The name is whatever precedes the last eleven commas, so a name with commas reads back; a line
// with fewer than eleven commas is no point. Lines may be of any length.
#pragma once

#include "app/coordsys/localisation/logged_reference.h"

#include <string>
#include <string_view>

// The list of a job file: the path cut after its last '.' with "cpl" appended (no '.': "cpl").
std::wstring CalibrationPointListPath(const std::wstring& jobPath);

// Appends the points of the text (line ends "\n" or "\r\n") to the array.
void ParseCalibrationPointList(std::string_view text, CKLGRLoggedReferenceArray& points);
// The text of the array, lines ending in "\n".
std::string FormatCalibrationPointList(const CKLGRLoggedReferenceArray& points);

// Appends the file's points; false (nothing appended) when it cannot be read.
bool ReadCalibrationPointList(const std::wstring& path, CKLGRLoggedReferenceArray& points);
// Replaces the file through a temporary file, so a failed write keeps the old list.
bool WriteCalibrationPointList(const std::wstring& path, const CKLGRLoggedReferenceArray& points);
