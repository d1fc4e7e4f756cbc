// Survey points to and from delimited text: one point a line, the columns chosen by the user as
// point export tokens, one separator character between fields. No header, no quoting: fields are
// taken exactly as they stand. The files are ANSI text as the survey CSV files are.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class VectorStorage;
namespace CsvToken {
class Token;
}

// A cursor over the fields of one line. A separator at the very end of the line opens no field,
// so "a,b," has two fields and an empty line none; an empty field between two separators counts.
class FieldSplitter {
public:
    FieldSplitter(wchar_t separator, const wchar_t* line, std::size_t length);
    void First();
    void Next();
    bool AtEnd() const { return start_ >= end_of_line_; }
    const wchar_t* FieldStart() const { return line_ + start_; }
    const wchar_t* FieldEnd() const { return line_ + end_; }

private:
    void FindEnd();
    wchar_t separator_;
    const wchar_t* line_;
    std::size_t end_of_line_;
    std::size_t start_ = 0, end_ = 0;
};

// The columns in file order, one token per column; the tokens belong to their column set.
using SurveyColumns = std::vector<CsvToken::Token*>;

// Reads the file into the storage: a line whose fields all parse and that has a field for every
// column adds one point (further fields are ignored). The number of points added; 0 without
// columns or when the file cannot be read.
int ImportSurveyText(VectorStorage* storage, const std::wstring& path, wchar_t separator, const SurveyColumns& columns);

// Writes every readable point of the storage, replacing the file; line feeds only between records.
// A record counts when its last column was written. 0, and no file, without columns or features.
int ExportSurveyText(VectorStorage* storage, const std::wstring& path, wchar_t separator, const SurveyColumns& columns);
