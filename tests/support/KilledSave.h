#pragma once
// A save killed at a chosen step of its commit, as a power cut or a kill would stop it: the save runs in a
// child process whose file system ends it with SIGKILL when the step comes.
#include "data/SaveFileSystem.h"

#include <functional>

// Runs save in a child process that is killed at the first rename or removal of step. With refuseExchange
// the file system refuses the folder exchange, as those without it do. True when the child was killed there.
bool SaveKilledAt(SaveStep step, bool refuseExchange, const std::function<void()>& save);
