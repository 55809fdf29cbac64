#pragma once
// The DMR parameter-set file: a title row, the rate parameters, then one group per fund. The file is
// written from the model's parameter lists, and read into values that the model then sets in them; its
// title becomes the model's source.
#include <exception>
#include <optional>
#include <string>
#include <vector>

class DMR_ShortRate_IntGenerator;
class ParameterListClass;
struct SaveFailure;

// What reading a file hands back to the model.
struct DMRParameterFileRead {
    // The model's new source, when the read got far enough to give it one.
    std::optional<std::string> source;
    // Every value read, for the model's list it belongs to (the rate parameters' or a fund's); set only when
    // the whole file was accepted.
    struct Setting {
        ParameterListClass* list;
        std::string name;
        double value;
    };
    std::vector<Setting> settings;
    // Why the file was refused; null when it was accepted.
    std::exception_ptr failure;
};

class DMRParameterFileClass {
public:
    explicit DMRParameterFileClass(const DMR_ShortRate_IntGenerator& model);

    // The title a file at path is saved under: its name after the last folder separator, up to its first ".".
    static std::string TitleFromPath(const std::string& path);
    // DMR_ShortRate_IntGenerator::SaveParameters, the model's source already the title, and ReadParameters.
    [[nodiscard]] bool Save(const std::string& path, SaveFailure* failure) const;
    DMRParameterFileRead Read(const std::string& path) const;

private:
    void ReadSettings(const std::string& path, DMRParameterFileRead& read) const;

    const DMR_ShortRate_IntGenerator& model;
};
