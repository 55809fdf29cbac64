#pragma once
// The historical month-end Treasury curves ("historical curves.csv" in the working folder), one par curve
// per month keyed year * 100 + month. Every window or fit that compares against history loads its own copy.
#include "data/YieldCurve.h"

#include <array>
#include <map>
#include <string>

// <working folder>/historical curves.csv, with the working folder as the windows hold it now.
std::string HistoricalCurvesFilePath();

class HistoricalCurvesClass {
public:
    // Loads the working folder's history (an empty database when the file is missing).
    HistoricalCurvesClass();

    // Replaces the contents by the file's months. True when the file was read to its end; false when it
    // is missing, cannot be opened, or the read stopped at a short row, a blank line with more rows
    // after it, or a month that does not fit a key. The months before the stop are kept.
    bool Load(const std::string& fileName);
    // True when the last Load found its file but stopped before its end: saving over that file would
    // drop the months it did not read.
    bool LoadStoppedEarly() const { return stoppedEarly; }
    // Where and why the last Load stopped early (0 and empty when it did not). A row is refused, and the
    // load stops there, when it is short, its year or month (1 to 12) is not a whole number, a rate is not
    // a finite decimal number below 100%, or its rates were written with decimal commas.
    int StopLine() const { return stopLine; }
    const std::string& StopReason() const { return stopReason; }
    // "historical curves.csv: line N cannot be read; months after YYYYMM are not loaded (reason)." for a
    // load that stopped early; empty otherwise.
    std::string StopMessage() const;

    // Stores a copy of curve under key unless that month is already held (the first one wins).
    // True when it was stored.
    bool Insert(int key, const YieldCurveClass& curve);

    // The stored curve of that month, owned by the database and valid while it lives; nullptr when the
    // month is not held (nothing is added).
    YieldCurveClass* GetCurve(int key);
    const YieldCurveClass* GetCurve(int key) const;

    bool Empty() const { return curves.empty(); }
    int Count() const { return static_cast<int>(curves.size()); }
    // The smallest and largest month; 0 (never a month) for an empty database.
    int FirstDate() const;
    int LastDate() const;

    // Shares of rising, falling, humped and dipped curves among those whose shape is defined;
    // all zero when no curve has a defined shape.
    std::array<double, 4> ShapeFrequencies() const;

    // Writes the database to fileName; the previous file is replaced only by a complete new one.
    // Refuses (false, nothing written) to overwrite the file of a load that stopped early unless
    // overwritePartialSource says the caller has confirmed it. False on any write failure; the
    // previous file then stays as it was.
    bool Save(const std::string& fileName, bool overwritePartialSource = false) const;

    std::map<int, YieldCurveClass> curves;

private:
    std::string loadedFrom;
    bool stoppedEarly = false;
    int stopLine = 0;
    std::string stopReason;
};

// Whether rate, saved into the history file, is read back by Load: the reader's own check of a rate field
// (a finite decimal fraction below 100% either way) applied to the text Save writes (six decimals), so
// that a value rounding to 1.000000 is refused too. A value refused here must never be stored.
bool HistoryFileHoldsRate(double rate);

// Shows the history's StopMessage in a warning box when its load stopped early; nothing otherwise.
void TellIfStoppedEarly(const HistoricalCurvesClass& history);
