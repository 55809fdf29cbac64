/*
 * Writes the model's parameters to a CSV file and reads them back as values to set, without
 * touching the model. Save writes a title row holding the model's source, then the rate
 * parameters' rows, then each fixed fund's rows, then each equity fund's. Read collects each
 * recognised "Parameter" row into a list of settings. Any error is caught and kept as the failure,
 * and the list is emptied.
 */
#include "models/dmr/DMRParameterFile.h"

#include "data/CSV.h"
#include "data/FileReadError.h"
#include "data/NumberText.h"
#include "data/ParameterList.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/funds/VM20EquityGenerator.h"
#include "models/funds/VM20FixedFundGenerator.h"

#include <fstream>
#include <stdexcept>

// The title is the text after the last "/", cut at the first "." after it: "out/base.v2.csv" gives
// "base".
std::string DMRParameterFileClass::TitleFromPath(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = fileName.find('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

DMRParameterFileClass::DMRParameterFileClass(const DMR_ShortRate_IntGenerator& model) : model(model) {}

bool DMRParameterFileClass::Save(const std::string& path, SaveFailure* failure) const
{
    CSVWriterClass writer;
    if (!writer.Open(path)) {
        if (failure) *failure = writer.Failure();
        return false;
    }
    CSVRowClass title;
    title.AddField(model.source);
    writer.WriteRow(title);
    model.parameters->WriteRows(writer);
    // Two passes put every fixed fund's rows before any equity fund's, whatever the map's order. A
    // fund of neither type is not written.
    for (const auto& [fundName, fund] : model.funds)
        if (dynamic_cast<VM20FixedFundGeneratorClass*>(fund)) fund->parameters->WriteRows(writer);
    for (const auto& [fundName, fund] : model.funds)
        if (dynamic_cast<VM20EquityGeneratorClass*>(fund)) fund->parameters->WriteRows(writer);
    if (writer.Close()) return true;
    if (failure) *failure = writer.Failure();
    return false;
}

DMRParameterFileRead DMRParameterFileClass::Read(const std::string& path) const
{
    DMRParameterFileRead read;
    try {
        ReadSettings(path, read);
    } catch (...) {
        read.settings.clear();
        read.failure = std::current_exception();
    }
    return read;
}

void DMRParameterFileClass::ReadSettings(const std::string& path, DMRParameterFileRead& read) const
{
    std::ifstream in(path, std::ios::binary);
    CSVRowClass row;
    // A missing first row or an empty one is refused, and the source falls back to the name taken
    // from the path.
    if (!ReadCSVRow(in, row) || row.FieldCount() == 0) {
        read.source = TitleFromPath(path);
        if (row.tooLong) throw FileReadError(path, 1, "the line is too long to be a title");
        throw std::out_of_range("The parameter file " + path + " cannot be read or has no title row.");
    }
    const std::string title = row.fields[0];

    // The whole file is read before anything is set, so a file that is refused changes nothing.
    std::vector<DMRParameterFileRead::Setting>& settings = read.settings;
    int line = 1;
    for (;;) {
        // A row that is too long is refused here, not taken as the end of the file.
        if (!ReadParameterFileRow(in, row, line)) {
            if (row.tooLong) throw FileReadError(path, line, "the line is too long to be a parameter row");
            break;
        }
        // Rows that do not start with "Parameter" are skipped without error.
        if (row.FieldCount() == 0 || row.fields[0] != "Parameter") continue;
        if (row.FieldCount() < 4) {
            read.source = TitleFromPath(path);
            throw std::out_of_range("The parameter file " + path + " has a row with too few fields: " + row.line);
        }
        // Numbers written with decimal commas split a row into more fields, each a number.
        if (row.FieldCount() > 6)
            throw FileReadError(path, line,
                                "the row has " + std::to_string(row.FieldCount()) + " fields where 6 belong (decimal commas?)");
        const std::string& group = row.fields[1];
        ParameterListClass* list = nullptr;
        // "Int rates" selects the rate parameters; any other group is looked up as a fund name.
        if (group == "Int rates") {
            list = model.parameters.get();
        } else {
            auto fund = model.funds.find(group);
            if (fund != model.funds.end()) list = fund->second->parameters.get();
        }
        if (!list || !list->Find(row.fields[2])) continue;   // a group or name this model does not have
        double value = 0.0;
        // Unknown names are skipped, but a known name with a value that is not a number refuses
        // the whole file.
        if (!ParseWholeNumber(row.fields[3], value))
            throw FileReadError(path, line, "the value \"" + row.fields[3] + "\" of " + row.fields[2] + " is not a number");
        settings.push_back({list, row.fields[2], value});
    }
    if (settings.empty())
        throw FileReadError(path, 0, "no row of it names a parameter of the model (title only, another separator "
                                     "than \",\", another encoding, or misspelt group names?)");

    // The title becomes the source only once every row has been accepted.
    read.source = title;
}
