#pragma once

#include "database.h"

namespace store {

// A larger page cache of the embedded database while one transaction writes
// tens of thousands of rows with their indexes: with the default cache the
// pages spill to the log long before the commit. The cache is put back as it
// was when the scope ends. Nothing on a server.
class LargeCache {
public:
    explicit LargeCache(Database &db);
    ~LargeCache();
    LargeCache(const LargeCache &) = delete;
    LargeCache &operator=(const LargeCache &) = delete;

private:
    Database &db_;
    QString before_;
};

} // namespace store
