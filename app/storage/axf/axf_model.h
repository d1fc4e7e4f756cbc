// The one door through which the AXF storages reach the job database: every query, statement and
// table they use comes from here, is used for one operation and deleted. The job map implements it.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "app/storage/axf/query.h"

namespace SqlCompact {

class Model {
public:
    // A new query, yielding no rows when the SQL failed; null only when memory runs out.
    virtual std::unique_ptr<Query> CreateQuery(const std::wstring& sql) = 0;
    // Runs a statement: 1, or 0 on failure.
    virtual int Execute(const std::wstring& sql) = 0;
    // A new table for inserting, or null.
    virtual std::unique_ptr<Table> OpenTable(const std::wstring& name) = 0;
    // The database's device path.
    virtual const std::wstring& GetPath() = 0;
    // Held around each storage operation: a logged line grows on the position thread while the
    // UI reads, and an insert must read its own new key.
    virtual std::recursive_mutex& DatabaseLock() = 0;

protected:
    ~Model() = default;
};

} // namespace SqlCompact
