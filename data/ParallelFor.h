#pragma once
// Runs independent pieces of work on several threads. Each index is handed to exactly one call of the
// body, so work whose pieces do not share state gives the same result for every thread count.
#include <functional>

// The number of threads ParallelFor uses for threads <= 0: the hardware thread count, at least 1.
int DefaultThreadCount();

// Calls body(i) once for every i in [begin, end), spread over up to threads threads (<= 0: the default).
// The calling thread takes part. The first exception thrown by a body is rethrown after all threads end.
void ParallelFor(int begin, int end, int threads, const std::function<void(int)>& body);
