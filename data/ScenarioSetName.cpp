/*
 * Decides whether a typed name can be a scenario set's name: a single entry with no separators,
 * dot names or control characters, and not one of the working names a save uses; otherwise it
 * returns the message box text.
 */
#include "data/ScenarioSetName.h"

#include "data/AtomicSave.h"

#include <algorithm>

namespace {

bool IsControlCharacter(const std::string& name, std::size_t i)
{
    unsigned char c = static_cast<unsigned char>(name[i]);
    // Example: tab (0x09) and DEL (0x7F) are refused; the two bytes C2 85 are refused as a C1
    // control, while C2 A0 is accepted.
    if (c < 0x20 || c == 0x7F) return true;
    // The C1 controls U+0080..U+009F in UTF-8.
    return c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
           static_cast<unsigned char>(name[i + 1]) <= 0x9F;
}

bool NamesOneEntry(const std::string& name)
{
    if (name == "." || name == "..") return false;
    // all_of is true for an empty range, so "" is refused along with "   "; " a" is accepted.
    if (std::all_of(name.begin(), name.end(), [](char c) { return c == ' '; })) return false;   // empty too
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '/' || name[i] == '\\' || IsControlCharacter(name, i)) return false;
    }
    return true;
}

} // namespace

const std::string& UnusableScenarioSetNameMessage()
{
    static const std::string text =
        "A scenario set name must hold more than blanks, cannot be \".\" or \"..\", and cannot contain "
        "\"/\", \"\\\" or control characters.";
    return text;
}

std::string ScenarioSetNameProblem(const std::string& name)
{
    if (!NamesOneEntry(name)) return UnusableScenarioSetNameMessage();
    // Checked after the entry rules, so a name with "/" gets the general message rather than this
    // one.
    if (IsSaveWorkingName(name))
        return "The scenario set name \"" + name +
               "\" is reserved: saves give such names (a leading \".\", then \".saving-\", \".previous-\" or "
               "\".setaside-\" and numbers) to their own working entries. Please choose another name.";
    return std::string();
}
