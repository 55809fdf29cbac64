#pragma once
// How a set's files replace a previous set of the same name: the caller knows which folder it writes into,
// and says so; the names of the files never decide it.
enum class SetSaveMode {
    OwnFolder,      // the folder is the set's own: a new folder is written beside it and exchanged whole
    InsideFolder,   // the folder holds other things (the working folder): the set's files are replaced inside it,
                    // and nothing outside the folder is touched
};
