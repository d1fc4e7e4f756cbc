#!/usr/bin/env python3
# The disk's sync latency beside the insert benchmark: one fdatasync, and the pattern of one
# committed change in a rollback journal at synchronous FULL (journal written and synced, its
# header synced, the folder synced, the database written and synced, the journal deleted).
#   sync_latency.py <folder on the disk to measure>
import os, sys, time
d = sys.argv[1]
db = os.open(os.path.join(d, "f.db"), os.O_CREAT | os.O_RDWR, 0o600)
os.pwrite(db, b"d" * 65536, 0); os.fsync(db)
dirfd = os.open(d, os.O_RDONLY)
one, cycle = [], []
for i in range(300):
    t0 = time.perf_counter()
    j = os.open(os.path.join(d, "f.db-journal"), os.O_CREAT | os.O_RDWR, 0o600)
    os.pwrite(j, b"j" * 4608, 0)
    t = time.perf_counter(); os.fdatasync(j); one.append(time.perf_counter() - t)
    os.pwrite(j, b"h" * 28, 0); os.fdatasync(j)
    os.fsync(dirfd)
    os.pwrite(db, b"x" * 4096, (i % 16) * 4096)
    t = time.perf_counter(); os.fdatasync(db); one.append(time.perf_counter() - t)
    os.close(j); os.unlink(os.path.join(d, "f.db-journal"))
    cycle.append(time.perf_counter() - t0)
os.close(db); os.close(dirfd); os.unlink(os.path.join(d, "f.db"))
def st(v):
    v = sorted(x * 1e3 for x in v); n = len(v)
    return "median %.2f p10 %.2f p90 %.2f" % (v[n // 2], v[n // 10], v[n * 9 // 10])
print("one fdatasync ms:", st(one))
print("commit-like cycle (journal create, 2 syncs, dir sync, db sync, unlink) ms:", st(cycle))
