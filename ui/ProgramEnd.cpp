#include "ui/ProgramEnd.h"

#include "ui/FormMain.h"

#include <QSettings>

#include <cstdio>
#include <cstdlib>

void EndProgramNow()
{
    if (Form1 && Form1->Registry) Form1->Registry->sync();
    std::fflush(nullptr);
    std::_Exit(0);
}
