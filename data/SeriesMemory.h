#pragma once
// Zero-filled memory for the series of scenarios. A full scenario set is gigabytes in some hundred
// thousand arrays; taken one by one from the heap and zeroed, its pages are faulted in one at a time on
// the thread that builds the set, which costs more than generating the numbers. Here the arrays are cut
// from large fresh mappings (zero already, and offered to the kernel for huge pages), so nothing is
// touched until the thread that fills an array writes it. A mapping is returned once every array cut
// from it has been released. Under the address sanitizer the arrays come from the heap, so it can watch them.
#include "data/ScenarioMemoryError.h"

#include <cstddef>
#include <memory>

// count doubles, all 0.0, aligned to 64 bytes; std::bad_alloc when the memory cannot be had: a new mapping
// must fit in the memory available now beside the arrays handed out and not yet filled.
double* AllocateZeroedSeries(std::size_t count);
// Gives back an array of AllocateZeroedSeries; nullptr is ignored.
void ReleaseZeroedSeries(double* values);
// Gives back the part of an array of count doubles from AllocateZeroedSeries after its first keep doubles,
// which nothing may ever have written: the memory is no longer counted as needed by the array, and is
// handed back to the system or cut again for later arrays. The array itself stays where it is and is
// released as usual. Under the address sanitizer nothing is given back.
void ShrinkZeroedSeries(double* values, std::size_t count, std::size_t keep);

struct ZeroedSeriesRelease {
    void operator()(double* values) const { ReleaseZeroedSeries(values); }
};
using ZeroedSeriesPtr = std::unique_ptr<double[], ZeroedSeriesRelease>;

// AllocateZeroedSeries shared, for a scenario's own series or a block of many scenarios' series;
// ScenarioMemoryError when the memory cannot be had (callers that hold more than one scenario there say
// what did not fit in their own words).
std::shared_ptr<double[]> AllocateSharedSeries(std::size_t count);
