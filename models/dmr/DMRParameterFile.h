#pragma once
// The DMR parameter-set file: a title row, the rate parameters, then one group per fund. The file is read
// into and written from the model's parameter lists; its title becomes the model's source.
#include <string>

class DMR_ShortRate_IntGenerator;
struct SaveFailure;

class DMRParameterFileClass {
public:
    explicit DMRParameterFileClass(DMR_ShortRate_IntGenerator& model);

    // DMR_ShortRate_IntGenerator::SaveParameters and ReadParameters.
    [[nodiscard]] bool Save(const std::string& path, SaveFailure* failure);
    void Read(const std::string& path);

private:
    DMR_ShortRate_IntGenerator& model;
};
