/*
 * Runs a save in a forked child whose file system raises SIGKILL at the first rename or removal of
 * the chosen step, and tells the parent whether the child died that way. A child that never
 * reaches the step exits with code 3, which WIFSIGNALED rejects.
 */
#include "support/KilledSave.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class KillingFileSystem : public SaveFileSystem {
public:
    KillingFileSystem(SaveStep step, bool refuseExchange) : step(step), refuseExchange(refuseExchange) {}
    int Rename(const std::string& from, const std::string& to, unsigned flags, SaveStep at) override
    {
        if (at == step) ::raise(SIGKILL);
        if (refuseExchange && at == SaveStep::Exchange) return EINVAL;
        return SaveFileSystem::Rename(from, to, flags, at);
    }
    int RemoveFile(const std::string& path, SaveStep at) override
    {
        if (at == step) ::raise(SIGKILL);
        return SaveFileSystem::RemoveFile(path, at);
    }

private:
    SaveStep step;
    bool refuseExchange;
};

} // namespace

bool SaveKilledAt(SaveStep step, bool refuseExchange, const std::function<void()>& save)
{
    const pid_t child = fork();
    // A failed fork counts as not killed.
    if (child < 0) return false;
    if (child == 0) {
        KillingFileSystem fileSystem(step, refuseExchange);
        UseSaveFileSystem(&fileSystem);
        save();
        // _exit skips atexit handlers and the flushing of stdio buffers the child shares with the
        // parent, so a save that never reaches the step ends without running the parent's cleanup
        // twice.
        _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}
