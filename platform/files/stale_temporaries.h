// Temporary files a killed program left beside a job. Every temporary the program writes carries
// the id of the process writing it: "<file>.tmp-<pid>-XXXXXX" for a file written whole and renamed
// (WriteFileAtomically), "~vfl<pid>_<n>_<file>" for a file of a set that replaces its originals
// together. One whose process no longer runs is stale: nothing will finish or remove it.
#pragma once

#include <string>

namespace files {

// The suffix WriteFileAtomically puts behind a file's host path, before mkstemp's six characters.
std::string AtomicTemporaryInfix();

// Removes the stale temporaries of the files of a job (the job file and the side files sharing its
// name up to the extension) from the job's folder; the number removed.
int SweepStaleTemporaries(const std::wstring& jobDevicePath);

} // namespace files
