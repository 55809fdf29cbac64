#pragma once
// A grid of text cells addressed as Cells(col, row), column first, with row 0 and column 0 as fixed
// headings (grey, never editable), as every grid of the windows is laid out. The headings are ordinary
// cells, so the indices the windows use are the cells' own.
#include <QTableWidget>

class TStringGrid : public QTableWidget {
    Q_OBJECT
public:
    TStringGrid(int colCount, int rowCount, QWidget* parent, const QString& name);

    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    void SetColWidth(int col, int width);
    // Whether the value cells (all but row 0 and column 0) take typing.
    void SetEditable(bool editable);
    bool Editable() const { return editable; }
    // Fixes the grid's size to show every cell without scroll bars.
    void FitToCells();

    static constexpr int kDefaultColWidth = 64;
    static constexpr int kRowHeight = 22;

private:
    QTableWidgetItem* Item(int col, int row);
    bool editable = true;
};
