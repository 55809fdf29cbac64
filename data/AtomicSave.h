#pragma once
// Every file the system saves goes through here, so that a failed save (a full disk, a missing folder)
// never destroys the previous file or set:
//   AtomicFile.h       one file, through a temporary renamed over it;
//   AtomicFileGroup.h  the files of a scenario set, replaced as a whole;
//   SaveRecovery.h     the names of a save's working entries and what becomes of those a killed save left;
//   SaveFailure.h      what a failed save tells, and the text the windows show;
//   SaveFileSystem.h   the file-system calls of a save, which the tests replace to make them fail.
#include "data/AtomicFile.h"
#include "data/AtomicFileGroup.h"
#include "data/SaveFailure.h"
#include "data/SaveRecovery.h"
