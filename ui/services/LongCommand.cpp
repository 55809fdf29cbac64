#include "ui/services/LongCommand.h"

namespace {
// User-interface thread only, like the commands themselves.
int running = 0;
}

LongCommandGuard::LongCommandGuard() { ++running; }
LongCommandGuard::~LongCommandGuard() { --running; }
bool LongCommandRunning() { return running > 0; }
