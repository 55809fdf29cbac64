#pragma once
// Helpers shared by the tests: a temporary folder, file bytes, and recording stand-ins for the window seams.
#include "data/UiSeams.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class StateVariableFitterClass;

std::string FixturePath(const std::string& name);      // tests/fixtures/<name>
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// Names of every entry of folder, sorted.
std::vector<std::string> FileNamesIn(const std::string& folder);

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
// The bytes of a string literal, NULs included (for files in other encodings or binary).
template <std::size_t N>
std::string LiteralBytes(const char (&literal)[N])
{
    return std::string(literal, N - 1);
}

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

// Makes folder the working folder that WorkingFolder() reports, for its lifetime.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::string& folder);
    ~ScopedWorkingFolder();
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;
};

struct RecordedMessage {
    std::string text;
    std::string caption;
    MessageIcon icon;
    MessageButtons buttons;
};

// Installs itself as the message-box handler for its lifetime; answers Yes/No questions from a script
// (No once the script runs out) and records every box.
class ScriptedMessageBoxes {
public:
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes();
    void QueueAnswer(MessageAnswer answer) { answers.push_back(answer); }
    std::vector<RecordedMessage> shown;

private:
    std::vector<MessageAnswer> answers;
    std::size_t next = 0;
};

// Records every wait-window call as text: "show", "text:<t>", "close".
class RecordedWaitWindows {
public:
    RecordedWaitWindows();
    ~RecordedWaitWindows();
    std::vector<std::string> calls;
};

class RecordingProgressBar : public ProgressBarInterface {
public:
    void SetMax(int m) override { max = m; }
    int Max() const override { return max; }
    void SetPosition(int p) override { position = p; positions.push_back(p); }
    int Position() const override { return position; }
    void SetVisible(bool v) override { visible = v; }
    int max = 100;
    int position = 0;
    bool visible = false;
    std::vector<int> positions;
};

class RecordingStatusLabel : public StatusLabelInterface {
public:
    void SetText(const std::string& t) override { text = t; texts.push_back(t); }
    std::string Text() const override { return text; }
    void SetVisible(bool v) override { visible = v; }
    std::string text;
    bool visible = false;
    std::vector<std::string> texts;
};

// The normal draws that scenarios 0 .. numScenarios - 1 of a generation run see when a stream first seeded
// with 5489 is reseeded with firstSeed + s before scenario s and gives drawsPerScenario draws each (a kept
// second value carries over the reseeding).
std::vector<std::vector<double>> ReseededNormalDraws(int numScenarios, int drawsPerScenario, int firstSeed);

// A yield-curve database grid with the given bounds, every node filled with spot(state) (ten spot rates).
std::unique_ptr<StateVariableFitterClass> GridOfCurves(const double min[3], const double max[3], const double step[3],
                                                       const std::function<void(const double state[3], double spot[10])>& spot);
