/*
 * Runs the twenty CSV writers of one Conning set through a shared atomic file group. Open makes
 * the folder and opens writer f in order. Write slices each scenario's text into the writers by
 * its textStart offsets. Commit closes every writer before the group commits. Any failure passes
 * the writer's failure to the group's Abandon and returns its text, and the destructor abandons
 * whenever committed is still false.
 */
#include "data/ConningSetFiles.h"

#include "data/AtomicSave.h"
#include "data/CSV.h"
#include "data/ScenarioSet.h"
#include "data/ScenarioSetFolder.h"

ConningSetFilesClass::ConningSetFilesClass(std::string folder, std::string setName)
    : folder(std::move(folder)), setName(std::move(setName))
{
}

ConningSetFilesClass::~ConningSetFilesClass()
{
    // The destructor is the way out after an early return or an exception, because committed turns
    // true only once CommitAll has succeeded.
    if (!committed) Abandon();
}

void ConningSetFilesClass::Abandon()
{
    // The writers go before their group, the group's temporaries before the folder they lie in.
    for (auto& writer : writers) writer.reset();
    if (group) group->DiscardAll();
    group.reset();
    RemoveSetFolderIfMade(folder, made);
    made = false;
}

std::string ConningSetFilesClass::Open()
{
    // made is handed to MakeSetFolder here and read again by RemoveSetFolderIfMade in Abandon.
    if (std::string problem = MakeSetFolder(folder, made); !problem.empty()) return problem;
    group = std::make_unique<AtomicFileGroupClass>(SetSaveMode::OwnFolder);
    for (int f = 0; f < 2 * kConningSeries; ++f) {
        // Files 0 to 9 end with a maturity label and files 10 to 19 with a fund type name, so f =
        // 12 takes fundTypeNames[2] and is written as folder/setName_<name>.csv.
        const std::string ending = f < kConningSeries ? ScenarioSetClass::maturityLabels[f]
                                                      : ScenarioSetClass::fundTypeNames[f - kConningSeries];
        writers[f] = std::make_unique<CSVWriterClass>();
        if (!writers[f]->Open(folder + "/" + setName + "_" + ending + ".csv", group.get()))
            return SetSaveFailureText(group->Abandon(writers[f]->Failure()));
    }
    return std::string();
}

std::string ConningSetFilesClass::Write(const ConningScenarioRows& scenario)
{
    const std::string_view all = scenario.text.View();
    for (int f = 0; f < 2 * kConningSeries; ++f) {
        const std::size_t begin = scenario.textStart[f];
        // textStart holds 21 offsets, so file f gets the bytes from textStart[f] up to textStart[f
        // + 1]; with offsets 0, 40, 95, file 1 gets 55 bytes starting at 40.
        if (!writers[f]->WriteRaw(all.substr(begin, scenario.textStart[f + 1] - begin)))
            return SetSaveFailureText(group->Abandon(writers[f]->Failure()));
    }
    return std::string();
}

std::string ConningSetFilesClass::Commit()
{
    // A failed close returns at once with committed still false, so the destructor still runs
    // Abandon.
    for (auto& writer : writers)
        if (!writer->Close()) return SetSaveFailureText(group->Abandon(writer->Failure()));
    if (!group->CommitAll()) return SetSaveFailureText(group->Failure());
    committed = true;
    return std::string();
}
