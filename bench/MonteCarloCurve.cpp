// Speed of one yield-curve database node computed alone: the Monte Carlo curve of 50,000 paths of 360
// months, on one thread and on every hardware thread at once (one node per thread). The build itself runs
// nodes in batches; its pace is measured by bench_MainRoad.
#include "models/dmr/DMR_ShortRate_IntGenerator.h"

#include <chrono>
#include <ctime>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::unique_ptr<DMR_ShortRate_IntGenerator> NodeModel()
{
    auto g = std::make_unique<DMR_ShortRate_IntGenerator>();
    g->LoadParameters();
    return g;
}

} // namespace

int main()
{
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const double stepsPerNode = 50000.0 * DMR_ShortRate_IntGenerator::kCurveMonths;

    auto single = NodeModel();
    auto start = std::chrono::steady_clock::now();
    const std::array<double, 10> curve = single->MonteCarloCurve(0.03, 0.04, 1.0);
    const double oneSeconds = Seconds(start);
    std::printf("MonteCarloCurve, one node of 50,000 paths x 360 months (%.0f node-steps)\n", stepsPerNode);
    std::printf("  1 thread:   %.3f s, %.3g node-steps/s (30-year rate %.6f)\n", oneSeconds, stepsPerNode / oneSeconds,
                curve[9]);

    std::vector<std::unique_ptr<DMR_ShortRate_IntGenerator>> models;
    for (int i = 0; i < threads; ++i) models.push_back(NodeModel());
    std::vector<std::thread> workers;
    const std::clock_t cpuStart = std::clock();
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < threads; ++i)
        workers.emplace_back([&, i] { models[i]->MonteCarloCurve(0.03 + 0.005 * i, 0.04, 1.0); });
    for (auto& w : workers) w.join();
    const double allSeconds = Seconds(start);
    const double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double allRate = stepsPerNode * threads / allSeconds;
    // The processor time tells how well the threads scale when other work shares the machine.
    std::printf("  %d threads: %d nodes in %.3f s, %.3g node-steps/s (x%.2f of one thread), processor time %.2f s "
                "(%.3f s a node)\n",
                threads, threads, allSeconds, allRate, allRate / (stepsPerNode / oneSeconds), cpuSeconds,
                cpuSeconds / threads);
    // No projection of a whole build from this pace: a node alone fills one of a vector's lanes, while the
    // build runs its nodes in batches that share every path's draws (bench_MainRoad measures that pace).
    std::printf("  this is one node at a time; the database build batches its nodes (see bench_MainRoad)\n");
    return 0;
}
