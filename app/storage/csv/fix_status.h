// The names a fix status (0 to 5) is written and read as in CSV files and point exchanges. One
// table serves the column tokens and the survey storage, so both read what the other wrote.
#pragma once

#include <string_view>

// The name of a status; a status outside 0 to 5 has the empty name, as status 0 does, so that
// nothing a reader could take for a real fix is written.
const wchar_t* FixStatusName(int status);

// The index of the first entry that equals the text exactly (case counts); "SBAS" gives 2, the
// older name of that status; any other text gives 0.
int FixStatusFromName(std::wstring_view name);
