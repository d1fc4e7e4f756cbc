// The case-folded listings of host folders, kept while a folder is unchanged: a name that does not
// exist under its exact spelling (a side file a storage asks for at every feature) is looked up in
// a listing read at most once per change of its folder, not in a scan of the folder per call.
#pragma once

#include <cstdint>
#include <string>

namespace files {

// The entry of `folder` whose name equals `name` ignoring case, the first in byte order when
// several do; empty when there is none or the folder cannot be read.
std::string FindInFolderListing(const std::string& folder, const std::string& name);

// How many times a folder's entries have been read since the program started (diagnostics).
uint64_t FolderListingReads();

} // namespace files
