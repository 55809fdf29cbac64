#pragma once
// Zero-filled memory for the series of scenarios. A full scenario set is gigabytes in some hundred
// thousand arrays; taken one by one from the heap and zeroed, its pages are faulted in one at a time on
// the thread that builds the set, which costs more than generating the numbers. Here the arrays are cut
// from large fresh mappings (zero already, and offered to the kernel for huge pages), so nothing is
// touched until the thread that fills an array writes it. A mapping is returned once every array cut
// from it has been released. Under the address sanitizer the arrays come from the heap, so it can watch them.
#include <cstddef>
#include <memory>

// count doubles, all 0.0, aligned to 64 bytes; std::bad_alloc when the memory cannot be had: a new mapping
// must fit in the memory available now beside the arrays handed out and not yet filled.
double* AllocateZeroedSeries(std::size_t count);
// Gives back an array of AllocateZeroedSeries; nullptr is ignored.
void ReleaseZeroedSeries(double* values);

struct ZeroedSeriesRelease {
    void operator()(double* values) const { ReleaseZeroedSeries(values); }
};
using ZeroedSeriesPtr = std::unique_ptr<double[], ZeroedSeriesRelease>;
