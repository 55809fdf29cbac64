#pragma once
// Items 0, 1, 2, ... pass through three stages: read(i) on the calling thread in order, work(i) on the
// program's thread pool in any order, finish(i) on the calling thread in order. At most inFlight items are
// between the start of their read and the end of their finish, so a caller that keeps item i's data in
// place i % inFlight holds a bounded amount whatever the number of items. The calling thread reads ahead
// while the pool works and does work itself only while no helper is at it, so the pipeline finishes
// however busy the pool is.
#include <functional>

// read(i) returns false when there is no item i: no item after it is read, those before it are worked
// and finished. finish(i) returns false to stop: no item after i is finished. What a stage throws ends the
// pipeline and is rethrown once no work runs. threads: the most items worked at once (<= 0: one per
// hardware thread). Returns the number of items finished.
int RunOrderedPipeline(int inFlight, int threads, const std::function<bool(int)>& read,
                       const std::function<void(int)>& work, const std::function<bool(int)>& finish);
