#pragma once
// The interest-rate statistics page "Curve shapes": the shares of up-sloping, down-sloping, humped and
// valley curves among the scenarios and among the historical months.
#include <QWidget>

struct IntStatsInput;
class TShortSetNote;
class TStringGrid;

class TCurveShapesPage : public QWidget {
    Q_OBJECT
public:
    TCurveShapesPage();
    void Show(const IntStatsInput& in);

    TStringGrid* ShapesStringGrid;
    // Why the scenario column is n/a on a set too short to have a curve counted; hidden otherwise.
    TShortSetNote* ShapesNoteLabel;
};
