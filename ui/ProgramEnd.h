#pragma once
// Ends the whole process at once, as the Abort button of a database build does: the configuration's
// pending values are written first, then the process exits with status 0 without running destructors
// (worker threads of the build may still be running on objects that destructors would free).
[[noreturn]] void EndProgramNow();
