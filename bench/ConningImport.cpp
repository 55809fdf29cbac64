// The Conning import (ConningImportClass, the call the import window makes) on a file that is never
// stored: a named pipe in a temporary folder, served by a feeder thread that generates the file anew at
// each opening (a heading row of 96 columns, then scenarios x 1,201 monthly rows stacked). Each size is
// imported by a fresh process, so the kernel's accounting gives the import's own wall time, processor
// time and peak memory (the feeder runs in this process, apart from it); medians of the runs, the sizes
// taken in turn. As the window does, the headings are read at one opening and the import reads another.
//
// Usage: bench_ConningImport [runs=3] [scenarios=1000,10000]
//        bench_ConningImport file [runs=3] [scenarios=2000]
//        bench_ConningImport serve <fifo path> [scenarios=10000]
// The "file" form generates the file once into a temporary folder on disk and imports it from there, by the
// import on the thread pool and by the earlier road that read, parsed and wrote one row after another on
// one thread (kept here only for the comparison: it read a field without a number as 0 and ignored rows
// beyond the shape), each in a fresh process, in turn; it checks the twenty files of the two are the same
// bytes, and removes the folder after.
// The second form only serves the pipe (made when missing, removed at Ctrl-C), one line per opening, so
// the import window's open dialog can be pointed at it (type the path in the file name box). The window
// opens the file once when it is chosen and again at the import: the feeder serves each opening from the
// start, once the line for the earlier opening was printed.
// Files go under $BENCH_FOLDER when set, else the temporary folder; each import's set is removed after it.
#include "data/AtomicSave.h"
#include "data/CSV.h"
#include "data/ConningImport.h"
#include "data/LineBlockReader.h"
#include "data/NumberRows.h"
#include "data/ScenarioSet.h"
#include "data/ScenarioSetFiles.h"
#include "data/ScenarioSetFolder.h"
#include "data/NumberText.h"
#include "data/ParallelFor.h"
#include "data/RandomStream.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kMonths = 1200;
constexpr int kColumns = 96;
constexpr int kFirstRate = 36;    // 36: 3 months, 37: 6 months, 38 + n - 1: n years (n = 1 .. 30)
constexpr int kFirstFund = 68;    // fourteen funds from here: price return, then income return

// Mean annual price return, its volatility and the annual income of the fourteen funds of columns 68 .. 95
// (the import's defaults read ten of them; the money market's price return is 0 and its income the short
// rate).
struct FundLook {
    double mean, volatility, income;
    const char* name;
};
constexpr FundLook kFunds[14] = {
    {0.000, 0.045, 0.038, "Intermediate govt"}, {0.000, 0.090, 0.050, "Long corp bond"},
    {0.000, 0.000, 0.000, "Money market"},      {0.000, 0.030, 0.035, "Short govt"},
    {0.000, 0.070, 0.045, "Long govt"},         {0.000, 0.040, 0.042, "Corp bond 1-5"},
    {0.010, 0.100, 0.065, "High yield bond"},   {0.000, 0.060, 0.048, "Corp bond 5-10"},
    {0.055, 0.160, 0.020, "Diversified equity"}, {0.050, 0.150, 0.020, "Balanced"},
    {0.070, 0.240, 0.010, "Aggressive equity"}, {0.060, 0.200, 0.015, "Medium risk equity"},
    {0.040, 0.120, 0.030, "Real estate"},       {0.050, 0.180, 0.025, "International equity"}};

double RateMaturity(int column)
{
    const int k = column - kFirstRate;
    return k == 0 ? 0.25 : k == 1 ? 0.5 : static_cast<double>(k - 1);
}

// Writes all of bytes to fd; false once the reader has closed its end.
bool WriteAll(int fd, const std::string& bytes, unsigned long long& written)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
        written += static_cast<unsigned long long>(n);
    }
    return true;
}

char* Put(char* p, double value)
{
    p = WriteFixed(p, p + 48, value, 6);
    *p++ = ',';
    return p;
}

char* PutInt(char* p, int value)
{
    const int n = std::snprintf(p, 16, "%d,", value);
    return p + n;
}

std::string Heading()
{
    std::string row = "Scenario,Month";
    for (int c = 2; c < kFirstRate; ++c) row += ",Economic variable " + std::to_string(c - 1);
    for (int c = kFirstRate; c < kFirstFund; ++c) {
        const double t = RateMaturity(c);
        row += t < 1.0 ? ",Treasury yield " + std::to_string(static_cast<int>(t * 12)) + "m"
                       : ",Treasury yield " + std::to_string(static_cast<int>(t)) + "y";
    }
    for (const FundLook& f : kFunds) row += std::string(",") + f.name + " price return," + f.name + " income return";
    return row + "\n";
}

// One scenario's rows, months 0 .. 1,200: a mean-reverting short rate with a curve above it, price returns
// of the funds from normal draws around their means, every number with six decimals. The same scenario
// number gives the same rows at every opening.
void FormatScenario(std::string& out, int scenario)
{
    out.resize(static_cast<std::size_t>(kMonths + 1) * kColumns * 16 + 64);
    char* p = out.data();
    RandomStreamClass random(static_cast<std::uint64_t>(scenario) * 7919u + 17u);
    double shortRate = 0.045;
    double economic = 0.025;
    for (int m = 0; m <= kMonths; ++m) {
        if (m > 0) {
            shortRate += 0.15 * (0.045 - shortRate) / 12.0 + 0.012 / std::sqrt(12.0) * random.Normal();
            shortRate = std::max(shortRate, 0.0001);
            economic += 0.2 * (0.025 - economic) / 12.0 + 0.006 * random.Normal();
        }
        p = PutInt(p, scenario);
        p = PutInt(p, m);
        for (int c = 2; c < kFirstRate; ++c) p = Put(p, economic * (1.0 + 0.01 * c));
        for (int c = kFirstRate; c < kFirstFund; ++c) {
            const double t = RateMaturity(c);
            p = Put(p, shortRate + 0.015 * (1.0 - std::exp(-t / 5.0)));
        }
        const double market = random.Normal();
        for (const FundLook& f : kFunds) {
            const double own = random.Normal();
            const double z = f.mean > 0.0 ? 0.8 * market + 0.6 * own : own;
            const bool moneyMarket = f.volatility == 0.0;
            p = Put(p, m == 0 ? 0.0 : f.mean / 12.0 + f.volatility / std::sqrt(12.0) * z);
            p = Put(p, m == 0 ? 0.0 : moneyMarket ? shortRate / 12.0 : f.income / 12.0);
        }
        p[-1] = '\n';
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
}

// The scenarios of one opening, formatted ahead on a few threads (scenario s on thread (s - 1) % threads,
// at most kAhead waiting per thread) and handed out in order: the import reads in large blocks, and a
// block must be ready to be copied into the pipe when it asks, not formatted then.
class ScenarioMaker {
public:
    static constexpr int kThreads = 3;
    static constexpr std::size_t kAhead = 3;

    explicit ScenarioMaker(int scenarios) : scenarios(scenarios)
    {
        for (int t = 0; t < kThreads; ++t) workers.emplace_back([this, t] { Make(t); });
    }
    ~ScenarioMaker()
    {
        stop = true;
        for (Lane& lane : lanes) {
            std::lock_guard<std::mutex> lock(lane.mutex);
            lane.changed.notify_all();
        }
        for (std::thread& w : workers) w.join();
    }
    // Scenario s (1 .. scenarios, asked in order).
    std::string Take(int s)
    {
        Lane& lane = lanes[static_cast<std::size_t>((s - 1) % kThreads)];
        std::unique_lock<std::mutex> lock(lane.mutex);
        lane.changed.wait(lock, [&] { return !lane.ready.empty(); });
        std::string rows = std::move(lane.ready.front());
        lane.ready.pop_front();
        lane.changed.notify_all();
        return rows;
    }

private:
    struct Lane {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::string> ready;
    };
    void Make(int t)
    {
        Lane& lane = lanes[static_cast<std::size_t>(t)];
        for (int s = t + 1; s <= scenarios && !stop; s += kThreads) {
            std::string rows;
            FormatScenario(rows, s);
            std::unique_lock<std::mutex> lock(lane.mutex);
            lane.changed.wait(lock, [&] { return stop || lane.ready.size() < kAhead; });
            lane.ready.push_back(std::move(rows));
            lane.changed.notify_all();
        }
    }
    int scenarios;
    std::atomic<bool> stop{false};
    std::array<Lane, kThreads> lanes;
    std::vector<std::thread> workers;
};

// What one opening of the pipe was served.
struct Served {
    unsigned long long bytes = 0;   // taken by the reader
    bool complete = false;
};

Served Serve(int fd, int scenarios)
{
    fcntl(fd, F_SETPIPE_SZ, 1 << 20);   // fewer switches between feeder and reader than with 64 KiB
    Served served;
    ScenarioMaker maker(scenarios);
    bool ok = WriteAll(fd, Heading(), served.bytes);
    for (int s = 1; s <= scenarios && ok; ++s) ok = WriteAll(fd, maker.Take(s), served.bytes);
    served.complete = ok;
    return served;
}

int OpenForWriting(const std::string& fifo)
{
    for (;;) {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

// A reader that took the whole file may keep its end open for a while (the import commits its files
// first), and while it does, a new opening by the feeder would succeed at once and count as one more
// reader. So after a full serving the feeder looks, every 20 ms, whether a reader is still there (an
// opening for writing that does not wait fails when there is none) before it waits for the next one.
void WaitUntilReaderGone(const std::string& fifo)
{
    for (;;) {
        const int probe = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (probe < 0) return;
        ::close(probe);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Serves every opening of the pipe from a thread of this process until Stop; WaitFor tells when an opening
// was served in full and its reader has gone, or its reader closed its end early.
class Feeder {
public:
    explicit Feeder(std::string fifo) : fifo(std::move(fifo)), worker([this] { Run(); }) {}
    ~Feeder() { Stop(); }

    void SetScenarios(int count) { scenarios = count; }
    // The count of openings served so far.
    int Openings()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(served.size());
    }
    // Waits until opening number index (from 0) was served.
    Served WaitFor(int index)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return static_cast<int>(served.size()) > index; });
        return served[static_cast<std::size_t>(index)];
    }
    // A reader that opens and closes at once: releases a feeder waiting for a reader that never came.
    void Release()
    {
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    void Stop()
    {
        if (!worker.joinable()) return;
        stopping = true;
        while (!finished) {   // the feeder may not have reached its wait for a reader yet
            Release();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        worker.join();
    }

private:
    void Run()
    {
        while (!stopping) {
            const int fd = OpenForWriting(fifo);
            if (fd < 0) break;
            const Served one = stopping ? Served{} : Serve(fd, scenarios);
            ::close(fd);
            if (one.complete) WaitUntilReaderGone(fifo);
            std::lock_guard<std::mutex> lock(mutex);
            served.push_back(one);
            changed.notify_all();
        }
        finished = true;
    }

    std::string fifo;
    std::atomic<int> scenarios{0};
    std::atomic<bool> stopping{false};
    std::atomic<bool> finished{false};
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Served> served;
    std::thread worker;
};

// What the kernel accounted for a child process: wall time, processor time (user and system), peak
// resident memory as the parent is told it (which may count what the child inherited at the fork) and
// the high-water mark of the child's own memory since it started anew (VmHWM, which it reports itself).
struct ChildFigures {
    double wall = 0.0;
    double processor = 0.0;
    double peakBytes = 0.0;
    double ownPeakBytes = 0.0;
    bool ok = false;
};

// The child's high-water mark of resident memory, in kB, from the kernel's accounting.
long OwnPeakKilobytes()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atol(line + 6);
    std::fclose(f);
    return kb;
}

// This program again as a fresh process that only imports (see main); arguments are made before the
// fork, as the feeder thread may hold the allocator's lock at that moment.
ChildFigures RunInChild(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    static char self[] = "bench_ConningImport";
    argv.push_back(self);
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(stdout);
    int told[2];
    if (pipe(told) != 0) return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(told[1], STDOUT_FILENO);
        close(told[0]);
        close(told[1]);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    close(told[1]);
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    char text[64] = {};
    const ssize_t n = read(told[0], text, sizeof text - 1);   // a short line, written before the child ended
    close(told[0]);
    ChildFigures figures;
    figures.ownPeakBytes = n > 0 ? std::atof(text) * 1024.0 : 0.0;
    figures.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    figures.processor = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    figures.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
    figures.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return figures;
}

// The child's work: the import of scenarios x 1,200 months from the pipe into working/"Bench".
int ImportChild(const std::string& fifo, const std::string& working, int scenarios)
{
    ConningImportClass import({scenarios, kMonths}, ConningColumns{});
    if (import.Import(fifo, working, "Bench")) {
        std::printf("%ld\n", OwnPeakKilobytes());
        return 0;
    }
    std::fprintf(stderr, "  %s\n", import.Message().c_str());
    return 1;
}

double Middle(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<int> Sizes(const char* text)
{
    std::vector<int> sizes;
    for (const char* p = text; *p;) {
        sizes.push_back(std::atoi(p));
        p = std::strchr(p, ',');
        if (!p) break;
        ++p;
    }
    sizes.erase(std::remove_if(sizes.begin(), sizes.end(), [](int n) { return n < 1; }), sizes.end());
    return sizes;
}

// Lines of a file, counted in blocks.
long long LineCount(const fs::path& file)
{
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return -1;
    std::vector<char> block(1 << 20);
    long long lines = 0;
    std::size_t n;
    while ((n = std::fread(block.data(), 1, block.size(), f)) > 0) lines += std::count(block.data(), block.data() + n, '\n');
    std::fclose(f);
    return lines;
}

int Bench(int runs, const std::vector<int>& sizes)
{
    double load[1] = {0.0};
    getloadavg(load, 1);
    std::printf("Conning import through a named pipe: %d hardware threads, load %.1f\n", DefaultThreadCount(), load[0]);

    const char* root = std::getenv("BENCH_FOLDER");
    const fs::path base = (root ? fs::path(root) : fs::temp_directory_path()) / ("bench-conning-" + std::to_string(getpid()));
    fs::create_directories(base / "working");
    const std::string fifo = (base / "conning.csv").string();
    if (mkfifo(fifo.c_str(), 0600) != 0) {
        std::printf("The pipe %s cannot be made: %s\n", fifo.c_str(), std::strerror(errno));
        return 1;
    }

    {
        const int few = 600;
        const auto start = std::chrono::steady_clock::now();
        ScenarioMaker maker(few);
        double bytes = 0.0;
        for (int s = 1; s <= few; ++s) bytes += static_cast<double>(maker.Take(s).size());
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("The feeder alone (%d threads formatting, no pipe): %.3g rows/s, %.0f MB/s, %.0f bytes a row\n",
                    ScenarioMaker::kThreads, few * (kMonths + 1.0) / wall, bytes / wall / 1e6, bytes / (few * (kMonths + 1.0)));
    }

    bool allOk = true;
    std::vector<std::vector<ChildFigures>> figures(sizes.size());
    std::vector<unsigned long long> bytes(sizes.size());
    {
        Feeder feeder(fifo);
        for (int run = 0; run < runs; ++run)
            for (std::size_t i = 0; i < sizes.size(); ++i) {
                feeder.SetScenarios(sizes[i]);
                // The window's first opening: the headings when the file is chosen.
                int before = feeder.Openings();
                const std::vector<std::string> headings = ReadConningHeadings(fifo);
                feeder.WaitFor(before);
                if (headings.size() != kColumns || headings[36] != "Treasury yield 3m") {
                    std::printf("  the headings read %zu columns\n", headings.size());
                    allOk = false;
                }
                // The import: a second opening, read by a fresh process.
                before = feeder.Openings();
                ChildFigures f = RunInChild({"--import", fifo, (base / "working").string(), std::to_string(sizes[i])});
                if (!f.ok && feeder.Openings() == before) feeder.Release();   // it may have failed before it opened the pipe
                const Served served = feeder.WaitFor(before);
                const fs::path set = base / "working" / "Bench";
                const long long lines = f.ok ? LineCount(set / "Bench_3mo.csv") : -1;
                if (!f.ok || !served.complete || lines != sizes[i]) {
                    std::printf("  %d scenarios, run %d: THE IMPORT FAILED (served in full: %s, lines of the 3-month file: %lld)\n",
                                sizes[i], run + 1, served.complete ? "yes" : "no", lines);
                    allOk = false;
                }
                bytes[i] = served.bytes;
                figures[i].push_back(f);
                fs::remove_all(set);
            }
    }

    std::printf("  %-10s %9s %9s %11s %12s %12s %11s %11s   (medians of %d runs, taken in turn)\n", "scenarios",
                "rows", "file", "wall", "processor", "rows/s", "peak (own)", "(rusage)", runs);
    std::vector<double> peaks;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        std::vector<double> wall, processor, peak, ownPeak;
        for (const ChildFigures& f : figures[i]) {
            wall.push_back(f.wall);
            processor.push_back(f.processor);
            peak.push_back(f.peakBytes);
            ownPeak.push_back(f.ownPeakBytes);
        }
        const double rows = sizes[i] * (kMonths + 1.0);
        peaks.push_back(Middle(ownPeak));
        std::printf("  %-10d %9.4g %6.2f GB %9.2f s %10.2f s %12.4g %7.1f MiB %7.1f MiB   [wall %.2f .. %.2f s; %.3g rows per processor-second; %.0f MB/s]\n",
                    sizes[i], rows, static_cast<double>(bytes[i]) / 1e9, Middle(wall), Middle(processor), rows / Middle(wall),
                    Middle(ownPeak) / (1024.0 * 1024.0), Middle(peak) / (1024.0 * 1024.0),
                    *std::min_element(wall.begin(), wall.end()), *std::max_element(wall.begin(), wall.end()),
                    rows / Middle(processor), static_cast<double>(bytes[i]) / Middle(wall) / 1e6);
    }
    if (peaks.size() > 1)
        std::printf("  peak memory of the largest over the smallest: %.2f\n",
                    peaks[std::max_element(sizes.begin(), sizes.end()) - sizes.begin()] /
                        peaks[std::min_element(sizes.begin(), sizes.end()) - sizes.begin()]);
    struct rusage self {};
    getrusage(RUSAGE_SELF, &self);
    std::printf("  (this process, the feeder, peaked at %.1f MiB; \"own\" is the import's high-water mark since it started)\n",
                static_cast<double>(self.ru_maxrss) / 1024.0);
    getloadavg(load, 1);
    std::printf("  load at the end %.1f\n", load[0]);
    fs::remove_all(base);
    return allOk ? 0 : 1;
}


// The earlier road of the import, row after row on one thread, for the comparison only (default columns).
bool SequentialImport(const std::string& sourceFile, const std::string& workingFolder, const std::string& setName,
                      ConningShape shape, std::string& message)
{
    constexpr int kSeries = 10;
    const ConningColumns columns;
    const std::string folder = workingFolder + "/" + setName;
    const int points = shape.months + 1;
    int fieldsNeeded = 0;
    for (int k = 0; k < kSeries; ++k) fieldsNeeded = std::max({fieldsNeeded, columns.rate[k] + 1, columns.fund[k] + 2});
    LineBlockReaderClass reader;
    if (!reader.Open(sourceFile)) return false;
    std::vector<std::string_view> lines;
    std::size_t next = 0;
    auto nextLine = [&](std::string_view& line) {
        if (next == lines.size()) {
            lines.clear();
            next = 0;
            if (!reader.Next(lines)) return false;
        }
        line = lines[next++];
        return true;
    };
    std::string_view line;
    if (!nextLine(line)) return false;
    bool made = false;
    if (!MakeSetFolder(folder, made).empty()) return false;
    bool ok = true;
    {
        AtomicFileGroupClass group(SetSaveMode::OwnFolder);
        std::array<std::unique_ptr<CSVWriterClass>, 2 * kSeries> writers;
        for (int f = 0; f < 2 * kSeries && ok; ++f) {
            const std::string ending =
                f < kSeries ? ScenarioSetClass::maturityLabels[f] : ScenarioSetClass::fundTypeNames[f - kSeries];
            writers[f] = std::make_unique<CSVWriterClass>();
            ok = writers[f]->Open(folder + "/" + setName + "_" + ending + ".csv", &group);
        }
        std::vector<double> fields(static_cast<std::size_t>(fieldsNeeded));
        std::vector<double> values(static_cast<std::size_t>(2 * kSeries) * points);
        TextBlockClass block;
        for (int s = 1; s <= shape.scenarios && ok; ++s) {
            for (int m = 0; m < points && ok; ++m) {
                ok = nextLine(line) && ParseNumberRow(line, fields.data(), fieldsNeeded) == fieldsNeeded;
                for (int k = 0; k < kSeries && ok; ++k) {
                    values[static_cast<std::size_t>(k) * points + m] = fields[static_cast<std::size_t>(columns.rate[k])];
                    const std::size_t price = static_cast<std::size_t>(columns.fund[k]);
                    values[static_cast<std::size_t>(kSeries + k) * points + m] = fields[price] + fields[price + 1];
                }
            }
            for (int f = 0; f < 2 * kSeries && ok; ++f) {
                block.Clear();
                const double* series = values.data() + static_cast<std::size_t>(f) * points;
                if (f < kSeries) AppendRateFileRow(block, series, points);
                else AppendFundFileRow(block, series, points);
                ok = writers[f]->WriteRaw(block.View());
            }
        }
        for (int f = 0; f < 2 * kSeries && ok; ++f) ok = writers[f]->Close();
        ok = ok && group.CommitAll();
        if (!ok) group.DiscardAll();
    }
    if (!ok) {
        message = "the earlier road failed";
        RemoveSetFolderIfMade(folder, made);
    }
    return ok;
}

// The child's work for the file form: one road's import of scenarios x 1,200 months into working/setName.
int ImportFileChild(const std::string& road, const std::string& file, const std::string& working, int scenarios)
{
    std::string message;
    bool ok;
    if (road == "pool") {
        ConningImportClass import({scenarios, kMonths}, ConningColumns{});
        ok = import.Import(file, working, "New");
        message = import.Message();
    } else {
        ok = SequentialImport(file, working, "Old", {scenarios, kMonths}, message);
    }
    if (!ok) {
        std::fprintf(stderr, "  %s\n", message.c_str());
        return 1;
    }
    std::printf("%ld\n", OwnPeakKilobytes());
    return 0;
}

std::string WholeFile(const fs::path& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string bytes;
    if (!f) return bytes;
    char block[1 << 16];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
    std::fclose(f);
    return bytes;
}

int BenchFile(int runs, int scenarios)
{
    double load[1] = {0.0};
    getloadavg(load, 1);
    std::printf("Conning import from a file on disk: %d scenarios x 1,201 rows, %d hardware threads, load %.1f\n",
                scenarios, DefaultThreadCount(), load[0]);
    const char* root = std::getenv("BENCH_FOLDER");
    const fs::path base = (root ? fs::path(root) : fs::temp_directory_path()) / ("bench-conning-file-" + std::to_string(getpid()));
    fs::create_directories(base / "working");
    const fs::path file = base / "conning.csv";
    {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (!out) return 1;
        const std::string heading = Heading();
        std::fwrite(heading.data(), 1, heading.size(), out);
        ScenarioMaker maker(scenarios);
        for (int s = 1; s <= scenarios; ++s) {
            const std::string rows = maker.Take(s);
            std::fwrite(rows.data(), 1, rows.size(), out);
        }
        std::fclose(out);
    }
    const double bytes = static_cast<double>(fs::file_size(file));
    std::printf("  the file: %.2f GB; the twenty files of the two roads compared byte for byte after each run\n", bytes / 1e9);
    bool allOk = true;
    std::vector<double> wall[2], processor[2], peak[2];
    const char* roads[2] = {"sequential", "pool"};
    for (int run = 0; run < runs; ++run) {
        for (int r = 0; r < 2; ++r) {
            const ChildFigures f = RunInChild({"--import-file", roads[r], file.string(), (base / "working").string(),
                                               std::to_string(scenarios)});
            allOk = allOk && f.ok;
            wall[r].push_back(f.wall);
            processor[r].push_back(f.processor);
            peak[r].push_back(f.ownPeakBytes);
        }
        for (int k = 0; k < 20 && allOk; ++k) {
            const std::string ending = k < 10 ? ScenarioSetClass::maturityLabels[k] : ScenarioSetClass::fundTypeNames[k - 10];
            const bool same = WholeFile(base / "working" / "Old" / ("Old_" + ending + ".csv")) ==
                              WholeFile(base / "working" / "New" / ("New_" + ending + ".csv"));
            if (!same) std::printf("  run %d: THE %s FILES DIFFER\n", run + 1, ending.c_str());
            allOk = allOk && same;
        }
        fs::remove_all(base / "working" / "Old");
        fs::remove_all(base / "working" / "New");
    }
    for (int r = 0; r < 2; ++r)
        std::printf("  %-11s %8.2f s wall %8.2f s processor %8.0f MB/s %8.1f MiB peak   (medians of %d runs)\n", roads[r],
                    Middle(wall[r]), Middle(processor[r]), bytes / Middle(wall[r]) / 1e6, Middle(peak[r]) / (1024.0 * 1024.0), runs);
    std::printf("  outputs %s\n", allOk ? "the same, byte for byte" : "NOT THE SAME or an import failed");
    getloadavg(load, 1);
    std::printf("  load at the end %.1f\n", load[0]);
    if (std::getenv("BENCH_KEEP_FILE")) std::printf("  kept %s\n", file.c_str());   // for a profiler
    else fs::remove_all(base);
    return allOk ? 0 : 1;
}

const char* servedFifo = nullptr;
bool madeFifo = false;

extern "C" void RemoveFifoAndExit(int)
{
    if (madeFifo) unlink(servedFifo);
    _exit(0);
}

int ServeOnly(const std::string& fifo, int scenarios)
{
    struct stat st {};
    if (stat(fifo.c_str(), &st) != 0) {
        if (mkfifo(fifo.c_str(), 0600) != 0) {
            std::printf("The pipe %s cannot be made: %s\n", fifo.c_str(), std::strerror(errno));
            return 1;
        }
        madeFifo = true;
    } else if (!S_ISFIFO(st.st_mode)) {
        std::printf("%s exists and is not a named pipe.\n", fifo.c_str());
        return 1;
    }
    servedFifo = fifo.c_str();
    std::signal(SIGINT, RemoveFifoAndExit);
    std::signal(SIGTERM, RemoveFifoAndExit);
    std::printf("Serving %d scenarios x 1,201 rows of %d columns at %s at each opening (Ctrl-C ends)\n", scenarios,
                kColumns, fifo.c_str());
    std::fflush(stdout);
    for (int opening = 1;; ++opening) {
        const int fd = OpenForWriting(fifo);
        if (fd < 0) {
            std::printf("The pipe cannot be opened: %s\n", std::strerror(errno));
            return 1;
        }
        const auto start = std::chrono::steady_clock::now();
        const Served served = Serve(fd, scenarios);
        ::close(fd);
        if (served.complete) WaitUntilReaderGone(fifo);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (served.complete)
            std::printf("opening %d: served in full, %.2f GB in %.1f s (%.4g rows/s)\n", opening,
                        static_cast<double>(served.bytes) / 1e9, wall, scenarios * (kMonths + 1.0) / wall);
        else
            std::printf("opening %d: the reader closed its end after %.3g MB, %.1f s\n", opening,
                        static_cast<double>(served.bytes) / 1e6, wall);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);   // a reader that closes early ends the opening, not the program
    if (argc == 5 && std::string(argv[1]) == "--import") return ImportChild(argv[2], argv[3], std::atoi(argv[4]));
    if (argc == 6 && std::string(argv[1]) == "--import-file")
        return ImportFileChild(argv[2], argv[3], argv[4], std::atoi(argv[5]));
    if (argc >= 2 && std::string(argv[1]) == "file")
        return BenchFile(argc > 2 ? std::max(1, std::atoi(argv[2])) : 3, argc > 3 ? std::max(1, std::atoi(argv[3])) : 2000);
    if (argc >= 3 && std::string(argv[1]) == "serve")
        return ServeOnly(argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 10000);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::vector<int> sizes = Sizes(argc > 2 ? argv[2] : "1000,10000");
    if (sizes.empty()) return 1;
    return Bench(runs, sizes);
}
