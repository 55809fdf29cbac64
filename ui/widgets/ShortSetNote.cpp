/*
 * A word-wrapped label, hidden from the start, that shows the n/a sentence on Explain and empties
 * and hides itself again on Clear.
 */
#include "ui/widgets/ShortSetNote.h"

TShortSetNote::TShortSetNote(QWidget* parent, const char* name) : QLabel(parent)
{
    setObjectName(name);
    setWordWrap(true);
    hide();
}

void TShortSetNote::Explain(const QString& what, const QString& why, int lastMonth)
{
    setText(QString("%1 n/a: %2, and this set ends at month %3.").arg(what, why).arg(lastMonth));
    show();
}

void TShortSetNote::Clear()
{
    setText(QString());
    hide();
}
