// The catalogue the coordinate-system dialog and page choose from: the default WGS 84 system, the
// systems of "Predefined.csl" and "User.csl" in file order, and the job's own system when neither
// file lists it. Every entry is brought into the three-level naming on the way in (NormaliseEntry):
// the unique-name suffix "~n" is cut, a compound name gets its datum and projection written into it,
// and an entry whose projection class is not one of the 24 is dropped.
//
// Beside the list it keeps the incoming WKT (the job's system when the form opened, normalised), the
// selected WKT (what the form applies next; it equals the incoming one once a file lists the job's
// system) and the work WKT that normalisation rewrites.
#pragma once

#include <string>
#include <vector>

namespace coordsys {

class SystemCatalogue {
public:
    // Makes `wkt` (the job's system; may be empty) the incoming WKT, normalised.
    void SetIncoming(const std::wstring& wkt);
    // Builds the list from the two files; the incoming system is appended when no file lists it.
    void Load(const std::wstring& predefinedPath, const std::wstring& userPath);

    // Normalises the work WKT; `fromList` for lines of the files, false for the job's system.
    void NormaliseListEntry(bool fromList);
    // Appends one file's entries; `predefined` while reading the delivered list.
    void ReadSystemList(const std::wstring& path, bool predefined);
    // Stores `wkt` into the user list: over the line of the same name, else before the first line
    // of the same datum, else at the end; then the list is built again from the files. False with
    // nothing changed when the file cannot be written. `wasEmpty` tells that the file had no line.
    bool SaveUserSystem(const std::wstring& wkt, bool& wasEmpty);

    const std::vector<std::wstring>& List() const { return list_; }
    int DefaultIndex() const { return defaultIndex_; }
    // The first entry named `name`, or of group and datum `groupAndDatum`; -1 when none.
    int FindByName(const std::wstring& name) const;
    int FindByGroupAndDatum(const std::wstring& groupAndDatum) const;

    const std::wstring& Incoming() const { return incoming_; }
    std::wstring& Selected() { return selected_; }
    const std::wstring& Selected() const { return selected_; }
    std::wstring& Work() { return work_; }

private:
    std::vector<std::wstring> list_;
    int defaultIndex_ = 0;
    std::wstring incoming_;
    std::wstring selected_;
    std::wstring initialSelected_; // as SetIncoming left it, for building the list again
    std::wstring work_;
    std::wstring predefinedPath_;
    std::wstring userPath_;
};

} // namespace coordsys
