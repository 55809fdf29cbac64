#pragma once
// A commit's file system for the tests. It counts the steps of a commit (the renames and removals that put
// files and folders in place, aside or back; a file's own move into place and a recovery are not counted),
// refuses the folder exchange as file systems without it do, fails chosen steps, or ends the process with
// SIGKILL at the n-th step as a power cut would. Every save goes through it while it lives.
#include "data/SaveFileSystem.h"

#include <map>
#include <string>
#include <vector>

class CommitStepFileSystem : public SaveFileSystem {
public:
    // failSteps: the errno each step of those kinds fails with (the step is then not done).
    explicit CommitStepFileSystem(bool refuseExchange = false, std::map<SaveStep, int> failSteps = {});
    ~CommitStepFileSystem() override;
    CommitStepFileSystem(const CommitStepFileSystem&) = delete;
    CommitStepFileSystem& operator=(const CommitStepFileSystem&) = delete;

    int killAtStep = 0;   // counted from 1; 0: never
    int failAtStep = 0;   // with EIO, counted from 1; 0: never
    // The steps so far, in order.
    const std::vector<SaveStep>& Seen() const { return seen; }

    int Rename(const std::string& from, const std::string& to, unsigned flags, SaveStep step) override;
    int RemoveFile(const std::string& path, SaveStep step) override;

private:
    // 0, or the errno the step fails with.
    int Step(SaveStep step);

    bool refuseExchange;
    std::map<SaveStep, int> failSteps;
    std::vector<SaveStep> seen;
};
