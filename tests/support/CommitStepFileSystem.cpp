/*
 * Counts each commit step that reaches Rename or RemoveFile and decides in Step, before the real
 * file system runs, whether that step ends the process, fails or is refused. The constructor
 * installs the object for every save and the destructor puts the real file system back, so the
 * object must outlive the saves it watches.
 */
#include "support/CommitStepFileSystem.h"

#include <cerrno>
#include <csignal>

CommitStepFileSystem::CommitStepFileSystem(bool refuseExchange, std::map<SaveStep, int> failSteps)
    : refuseExchange(refuseExchange), failSteps(std::move(failSteps))
{
    UseSaveFileSystem(this);
}

CommitStepFileSystem::~CommitStepFileSystem() { UseSaveFileSystem(nullptr); }

int CommitStepFileSystem::Step(SaveStep step)
{
    // These steps are not counted, so killAtStep and failAtStep number only the other steps.
    if (step == SaveStep::FileInPlace || step == SaveStep::Recover) return 0;
    seen.push_back(step);
    const int count = static_cast<int>(seen.size());
    // The kill is checked first, so when killAtStep and failAtStep name the same count the process
    // ends and no EIO is returned.
    if (killAtStep == count) ::raise(SIGKILL);
    if (failAtStep == count) return EIO;
    if (refuseExchange && step == SaveStep::Exchange) return EINVAL;
    const auto it = failSteps.find(step);
    return it == failSteps.end() ? 0 : it->second;
}

int CommitStepFileSystem::Rename(const std::string& from, const std::string& to, unsigned flags, SaveStep step)
{
    if (const int e = Step(step)) return e;
    return SaveFileSystem::Rename(from, to, flags, step);
}

int CommitStepFileSystem::RemoveFile(const std::string& path, SaveStep step)
{
    if (const int e = Step(step)) return e;
    return SaveFileSystem::RemoveFile(path, step);
}
