#include "models/dmr/DMRStateCurves.h"

#include "data/BufferRecycler.h"
#include "data/ParallelFor.h"
#include "data/RandomStream.h"
#include "data/UiSeams.h"
#include "models/dmr/DMRPathBatch.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace {

constexpr int kMonths = DMR_ShortRate_IntGenerator::kCurveMonths;
constexpr int kSums = kMonths + 1;
static_assert(kMonths % 2 == 0, "a block's draws must be whole polar pairs");

// The draws of one block of paths, three normals a month as the model takes them; pairs holds the block's
// polar pairs until the block's thread makes them into normals.
struct BlockDraws {
    std::vector<PolarPair> pairs;
    std::vector<double> za, zm, zc;
};

// Hands out the blocks' draws in stream order: a block's polar pairs are picked (by whichever thread asks
// first) only after those of every block before it, so the stream is read exactly as one thread reads it;
// the thread that takes the block makes the normals, the costly half, on its own.
class OrderedDraws {
public:
    OrderedDraws(const DMR_ShortRate_IntGenerator& model, int paths, int blocks, BufferRecyclerClass<BlockDraws>& buffers)
        : buffers(buffers), random(123), paths(paths), made(static_cast<std::size_t>(blocks))
    {
        rho = model.correlationOfShocks;
        independent = std::pow(1.0 - rho * rho, 0.5);
    }

    std::unique_ptr<BlockDraws> Take(int block)
    {
        std::unique_ptr<BlockDraws> d;
        {
            std::lock_guard<std::mutex> guard(lock);
            while (drawn <= block) {
                made[static_cast<std::size_t>(drawn)] = PickPairs(drawn);
                ++drawn;
            }
            d = std::move(made[static_cast<std::size_t>(block)]);
        }
        MakeNormals(*d);
        return d;
    }

private:
    // A block holds whole months of three normals and 360 months a path, so an even number of normals:
    // no normal is kept over from one block to the next.
    std::unique_ptr<BlockDraws> PickPairs(int block)
    {
        const int count = std::min(DMRStateCurvesClass::kBlockPaths, paths - block * DMRStateCurvesClass::kBlockPaths);
        std::unique_ptr<BlockDraws> d = buffers.Get();
        d->pairs.resize(static_cast<std::size_t>(count) * kMonths * 3 / 2);
        random.NextPolarPairs(d->pairs.data(), d->pairs.size());
        return d;
    }

    // The normals in stream order: za, zb, zc of month 0, then of month 1, and so on.
    void MakeNormals(BlockDraws& d) const
    {
        const std::size_t n = d.pairs.size() * 2 / 3;
        d.za.resize(n);
        d.zm.resize(n);
        d.zc.resize(n);
        const PolarPair* pair = d.pairs.data();
        for (std::size_t k = 0; k + 1 < n; k += 2, pair += 3) {
            // Two months from three pairs: (za, zb) (zc, za') (zb', zc').
            double z[6];
            NormalsOfPolarPair(pair[0], z[0], z[1]);
            NormalsOfPolarPair(pair[1], z[2], z[3]);
            NormalsOfPolarPair(pair[2], z[4], z[5]);
            for (std::size_t j = 0; j < 2; ++j) {
                d.za[k + j] = z[3 * j];
                d.zm[k + j] = rho * z[3 * j] + independent * z[3 * j + 1];
                d.zc[k + j] = z[3 * j + 2];
            }
        }
    }

    BufferRecyclerClass<BlockDraws>& buffers;
    std::mutex lock;
    RandomStreamClass random;
    const int paths;
    double rho = 0.0, independent = 1.0;
    int drawn = 0;
    std::vector<std::unique_ptr<BlockDraws>> made;
};

} // namespace

DMRStateCurvesClass::DMRStateCurvesClass(const DMR_ShortRate_IntGenerator& model) : model(model) {}

std::vector<std::array<double, 10>> DMRStateCurvesClass::Curves(const std::vector<std::array<double, 3>>& states)
{
    std::vector<std::array<double, 10>> curves;
    if (states.empty()) return curves;
    const int paths = std::max(1, model.databaseSettings.paths);
    const int blocks = (paths + kBlockPaths - 1) / kBlockPaths;
    const std::size_t stateCount = states.size();
    ProgressBarInterface* bar = model.pathProgress;
    if (bar) {
        bar->SetMax(paths);
        bar->SetPosition(0);
    }
    BufferRecyclerClass<BlockDraws> drawBuffers;
    BufferRecyclerClass<std::vector<double>> accountBuffers;
    OrderedDraws draws(model, paths, blocks, drawBuffers);
    // Per block: every path's account sums, months 0 .. 360, state by state; added in order once reported.
    std::vector<std::unique_ptr<std::vector<double>>> accounts(static_cast<std::size_t>(blocks));
    std::vector<std::vector<double>> sums(stateCount, std::vector<double>(kSums, 0.0));
    ends.assign(stateCount, {});

    ParallelForInOrder(
        0, blocks, model.databaseSettings.threadLimit,
        [&](int block) {
            std::unique_ptr<BlockDraws> d = draws.Take(block);
            const int first = block * kBlockPaths;
            const int count = std::min(kBlockPaths, paths - first);
            DMRPathBatchClass batch(model, states);
            std::unique_ptr<std::vector<double>> buffer = accountBuffers.Get();
            std::vector<double>& account = *buffer;
            account.resize(static_cast<std::size_t>(count) * stateCount * kSums);
            for (int p = 0; p < count; ++p) {
                const std::size_t at = static_cast<std::size_t>(p) * kMonths;
                batch.RunPathAlone(d->za.data() + at, d->zm.data() + at, d->zc.data() + at);
                for (std::size_t i = 0; i < stateCount; ++i)
                    batch.AccountSums(static_cast<int>(i), account.data() + (static_cast<std::size_t>(p) * stateCount + i) * kSums);
            }
            if (first + count == paths)
                for (std::size_t i = 0; i < stateCount; ++i) ends[i] = batch.EndState(static_cast<int>(i));
            drawBuffers.Put(std::move(d));
            accounts[static_cast<std::size_t>(block)] = std::move(buffer);
        },
        [&](int block) {
            std::unique_ptr<std::vector<double>> buffer = std::move(accounts[static_cast<std::size_t>(block)]);
            const std::vector<double>& account = *buffer;
            const std::size_t count = account.size() / (stateCount * kSums);
            for (std::size_t p = 0; p < count; ++p)
                for (std::size_t i = 0; i < stateCount; ++i) {
                    const double* path = account.data() + (p * stateCount + i) * kSums;
                    double* sum = sums[i].data();
                    for (int t = 0; t < kSums; ++t) sum[t] = sum[t] + path[t];
                }
            accountBuffers.Put(std::move(buffer));
            if (bar) bar->SetPosition(bar->Position() + static_cast<int>(count));
            ProcessPendingMessages();
        });
    if (bar) bar->SetPosition(0);
    for (std::size_t i = 0; i < stateCount; ++i)
        curves.push_back(DMR_ShortRate_IntGenerator::CurveFromAccountSums(sums[i].data(), paths));
    return curves;
}
