// The layer tool's dump: a plain, stable text form of a layer that peer checks compare with what
// GDAL prints, and that "load" writes back into a new layer of any kind. The format is described
// in kDumpFormatHelp, which the tool prints with --help.
#pragma once

#include "app/map/vector_storage.h"

#include <iosfwd>
#include <string>
#include <vector>

extern const char* const kDumpFormatHelp;

// Prints an opened storage as one section; `layer` (when not empty) heads it as its layer line.
// False (with the reason) when a feature cannot be read.
bool DumpLayer(VectorStorage& storage, const std::string& kind, const std::wstring& layer, std::ostream& out,
               std::string& error);

// The same without a layer line.
bool DumpLayer(VectorStorage& storage, const std::string& kind, std::ostream& out, std::string& error);

// Reads every feature's geometry and attributes as the program does, printing nothing; the number
// of features read.
long ReadLayer(VectorStorage& storage);

struct DumpField {
    std::wstring name;
    int type = kFieldText;
    int width = 0;
    int decimals = 0;
};

// Where a dump is loaded: one storage for each section of the dump.
class LoadTarget {
public:
    virtual ~LoadTarget() = default;
    // The created storage of the section's layer (`name` empty without a layer line) with fields
    // for the dump's, made before its first feature; null with the reason when it cannot be made.
    virtual VectorStorage* MakeLayer(const std::wstring& name, int geometry, int hasZ,
                                     const std::vector<DumpField>& fields, std::string& error) = 0;
    // Makes everything loaded permanent.
    virtual bool Finish(std::string& error) = 0;
};

// A target of one storage, constructed on its path and not yet created: Create, then AddField of
// each dump field whose name the storage does not have already (a survey job's Id and
// Description). A kind with fixed fields keeps only those: the others are named in `Dropped`.
class StorageTarget : public LoadTarget {
public:
    explicit StorageTarget(VectorStorage& storage) : storage_(storage) {}
    VectorStorage* MakeLayer(const std::wstring& name, int geometry, int hasZ, const std::vector<DumpField>& fields,
                             std::string& error) override;
    bool Finish(std::string& error) override;
    const std::vector<std::wstring>& Dropped() const { return dropped_; }

protected:
    // What the kind needs between Create and the first AddField.
    virtual bool Prepare(VectorStorage&) { return true; }

private:
    VectorStorage& storage_;
    bool made_ = false;
    std::vector<std::wstring> dropped_;
};

// The field of the storage with that name (exact, else ignoring case), or -1.
int FindField(VectorStorage& storage, const std::wstring& name);

// Reads a dump into the target; false with the reason and the dump line number. Each value goes
// to the storage's field of its name, converted through that field's own type (a storage that
// keeps every field as text gets the dump's text).
bool LoadDump(std::istream& in, LoadTarget& target, std::string& error);
// LoadDump into a StorageTarget of the storage.
bool LoadLayer(std::istream& in, VectorStorage& storage, std::string& error);
