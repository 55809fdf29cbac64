#pragma once
// Runs independent pieces of work on the program's thread pool (data/TaskPool.h). Each index is handed to
// exactly one call of the body, so work whose pieces do not share state gives the same result for every
// thread count. A body may itself call ParallelFor: the calling thread always takes part, so nothing waits
// for a pool thread to come free.
#include <functional>

// The number of threads ParallelFor uses for threads <= 0: the hardware thread count, at least 1.
int DefaultThreadCount();

// Calls body(i) once for every i in [begin, end), spread over up to threads threads (<= 0: the default).
// The calling thread takes part. The first exception thrown by a body is rethrown once no body runs.
void ParallelFor(int begin, int end, int threads, const std::function<void(int)>& body);

// As ParallelFor, and on the calling thread afterInOrder(i) for every i in increasing order, each call
// as soon as body(begin) .. body(i) have all returned, while the pool's threads go on working (the
// calling thread mostly waits and reports: a progress bar and the message pump belong there; it runs a
// piece itself only while no helper has started and everything done is reported). With one thread it is
// body(i) then afterInOrder(i) for each i in turn.
void ParallelForInOrder(int begin, int end, int threads, const std::function<void(int)>& body,
                        const std::function<void(int)>& afterInOrder);
