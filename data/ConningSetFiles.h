#pragma once
// The twenty files of a set that the Conning import writes as one save in the set's folder: all opened
// before the long work, so a folder that cannot take them is told first; each scenario's lines appended in
// order; all put in place together at the end. On every way out before Commit succeeds (a refusal, a
// failure, an exception) the folder keeps what it held, and a folder made for the import is removed again,
// so that no empty set folder is left for the picker to list.
#include "data/ConningScenario.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

class AtomicFileGroupClass;
class CSVWriterClass;

class ConningSetFilesClass {
public:
    ConningSetFilesClass(std::string folder, std::string setName);
    ~ConningSetFilesClass();
    ConningSetFilesClass(const ConningSetFilesClass&) = delete;
    ConningSetFilesClass& operator=(const ConningSetFilesClass&) = delete;

    // Makes the folder when it is missing and opens the twenty files. Empty when it could, otherwise the
    // message that says why.
    std::string Open();
    // Appends the scenario's line to each file. Empty, or the message of the write that failed.
    std::string Write(const ConningScenarioRows& scenario);
    // Finishes the files and puts them in place together. Empty, or the message of what failed.
    std::string Commit();

private:
    void Abandon();

    std::string folder;
    std::string setName;
    bool made = false;
    bool committed = false;
    std::unique_ptr<AtomicFileGroupClass> group;
    std::array<std::unique_ptr<CSVWriterClass>, 2 * kConningSeries> writers;
};
