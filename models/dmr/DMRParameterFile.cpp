// The DMR parameter-set file: a title row, the rate parameters, then one group per fund.
#include "models/dmr/DMR_ShortRate_IntGenerator.h"

#include "data/CSV.h"
#include "data/FileReadError.h"
#include "data/NumberText.h"
#include "data/ParameterList.h"
#include "models/funds/VM20EquityGenerator.h"
#include "models/funds/VM20FixedFundGenerator.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

namespace {

// The file name after the last folder separator, up to its first ".".
std::string TitleFromPath(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = fileName.find('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

} // namespace

bool DMR_ShortRate_IntGenerator::SaveParameters(const std::string& path) { return SaveParameters(path, nullptr); }

bool DMR_ShortRate_IntGenerator::SaveParameters(const std::string& path, SaveFailure* failure)
{
    source = TitleFromPath(path);
    CSVWriterClass writer;
    if (!writer.Open(path)) {
        if (failure) *failure = writer.Failure();
        return false;
    }
    CSVRowClass title;
    title.AddField(source);
    writer.WriteRow(title);
    parameters->WriteRows(writer);
    for (const auto& [fundName, fund] : funds)
        if (dynamic_cast<VM20FixedFundGeneratorClass*>(fund)) fund->parameters->WriteRows(writer);
    for (const auto& [fundName, fund] : funds)
        if (dynamic_cast<VM20EquityGeneratorClass*>(fund)) fund->parameters->WriteRows(writer);
    if (writer.Close()) return true;
    if (failure) *failure = writer.Failure();
    return false;
}

void DMR_ShortRate_IntGenerator::ReadParameters(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    CSVRowClass row;
    if (!ReadCSVRow(in, row) || row.FieldCount() == 0) {
        source = TitleFromPath(path);
        if (row.tooLong) throw FileReadError(path, 1, "the line is too long to be a title");
        throw std::out_of_range("The parameter file " + path + " cannot be read or has no title row.");
    }
    const std::string title = row.fields[0];

    // The whole file is read before anything is set, so a file that is refused changes nothing.
    struct Setting {
        ParameterListClass* list;
        std::string name;
        double value;
    };
    std::vector<Setting> settings;
    int line = 1;
    for (;;) {
        if (!ReadParameterFileRow(in, row, line)) {
            if (row.tooLong) throw FileReadError(path, line, "the line is too long to be a parameter row");
            break;
        }
        if (row.FieldCount() == 0 || row.fields[0] != "Parameter") continue;
        if (row.FieldCount() < 4) {
            source = TitleFromPath(path);
            throw std::out_of_range("The parameter file " + path + " has a row with too few fields: " + row.line);
        }
        // Numbers written with decimal commas split a row into more fields, each a number.
        if (row.FieldCount() > 6)
            throw FileReadError(path, line,
                                "the row has " + std::to_string(row.FieldCount()) + " fields where 6 belong (decimal commas?)");
        const std::string& group = row.fields[1];
        ParameterListClass* list = nullptr;
        if (group == "Int rates") {
            list = parameters.get();
        } else {
            auto fund = funds.find(group);
            if (fund != funds.end()) list = fund->second->parameters.get();
        }
        if (!list || !list->Find(row.fields[2])) continue;   // a group or name this model does not have
        double value = 0.0;
        if (!ParseWholeNumber(row.fields[3], value))
            throw FileReadError(path, line, "the value \"" + row.fields[3] + "\" of " + row.fields[2] + " is not a number");
        settings.push_back({list, row.fields[2], value});
    }
    if (settings.empty())
        throw FileReadError(path, 0, "no row of it names a parameter of the model (title only, another separator "
                                     "than \",\", another encoding, or misspelt group names?)");

    source = title;
    for (const Setting& s : settings) s.list->SetValue(s.name, s.value);   // clamped to the built-in bounds
    LoadParameters();
}

std::vector<double> DMR_ShortRate_IntGenerator::TermPremiums()
{
    std::vector<double> premiums(31, 0.0);
    const double x = parameters->GetValue("Rev. to ult. mean");
    const double U = parameters->GetValue("Ult. mean rev. point");
    const double shift = parameters->GetValue("Shift of vol curve");
    const double currentVol = stateVariables->GetValue("Current volatility");
    const double shortRate = stateVariables->GetValue("Short term rate");
    const double a = 1.0 - std::exp(-x / 12.0);
    const double base = (shift + shortRate) / U;
    for (int k = 1; k <= 30; ++k) {
        const double t = 12.0 * a * k;
        // Without reversion the average factor is 1, its limit, rather than 0/0.
        const double B = t == 0.0 ? 1.0 : (1.0 - std::exp(-t)) / t;
        premiums[k] = 0.3 * B * (std::pow((U + 1.0) / (std::sqrt(base) * currentVol * B + U + 1.0), -k) - 1.0);
    }
    return premiums;
}
