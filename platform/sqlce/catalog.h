// The information_schema snapshot: an in-memory database attached under that name, holding the
// views of SQL Server Compact's catalog that the AXF storage reads, filled from the declarations of
// the main database's tables. Texts compare without regard to case, as that catalog's do.
#pragma once

struct sqlite3;

namespace sqlce {

// Attaches and fills the snapshot; false (with the error recorded) when the schema cannot be read.
bool AttachCatalog(sqlite3* db);

} // namespace sqlce
