/*
 * Writes pending configuration and flushes every C stream, then exits.
 */
#include "ui/ProgramEnd.h"

#include "ui/services/Configuration.h"

#include <cstdio>
#include <cstdlib>

void EndProgramNow()
{
    FlushConfigurationStores();
    std::fflush(nullptr);
    std::_Exit(0);
}
