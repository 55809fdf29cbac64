#pragma once
// Closing a window whose typed values were not saved: the window remembers the texts of its value cells
// as they were last loaded or saved, and asks before the typing is lost.
#include <QStringList>

#include <string>

enum class CloseChoice { Save, Discard, Stay };

class UnsavedEdits {
public:
    // The cells' texts now count as saved.
    void Remember(const QStringList& cellTexts) { saved = cellTexts; }
    bool Differ(const QStringList& cellTexts) const { return cellTexts != saved; }

private:
    QStringList saved;
};

// Asks whether the changed values (what, e.g. "parameter values") are saved before the window closes.
CloseChoice AskBeforeClosing(const std::string& what);
