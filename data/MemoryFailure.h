#pragma once
// Running out of memory is told by the road that ran out, in its own words ("There is not enough memory to
// generate the scenario set S."): the bare "std::bad_alloc" says nothing to the user. The thread pool
// rethrows what its workers threw as it was, so the road's own catch sees the failure's kind.
#include <exception>

// Whether e says that memory ran out: std::bad_alloc from any allocation, or ScenarioMemoryError from a set
// or scenario that does not fit.
bool IsMemoryFailure(const std::exception& e);
