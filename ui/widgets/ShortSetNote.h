#pragma once
// The line under a statistics page's table that says why a set too short for the page shows "n/a":
// "<what> n/a: <why>, and this set ends at month <last>." It is hidden while the set is long enough.
#include <QLabel>

class TShortSetNote : public QLabel {
public:
    TShortSetNote(QWidget* parent, const char* name);
    // Shows the sentence for the set whose last month is lastMonth.
    void Explain(const QString& what, const QString& why, int lastMonth);
    // The set is long enough: nothing to say.
    void Clear();
};
