/*
 * Builds a fixed-size table whose row 0 and column 0 are grey, non-editable headings. The
 * constructor creates every cell up front through Item, which sets heading flags only when it
 * first creates a cell; SetEditable then re-flags the value cells. FitToCells sizes the widget to
 * the sum of column widths and row heights. SetCells and SetColWidth may widen a column, and each
 * widening calls FitToCells so the widget grows with it.
 */
#include "ui/widgets/StringGrid.h"

#include <QHeaderView>

// QTableWidget takes rows before columns, so the counts are swapped when forwarded.
TStringGrid::TStringGrid(int colCount, int rowCount, QWidget* parent, const QString& name)
    : QTableWidget(rowCount, colCount, parent)
{
    setObjectName(name);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Fixed row heights keep each row at kRowHeight, the height that FitToCells sums.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setDefaultSectionSize(kDefaultColWidth);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Scroll bars are off because FitToCells sizes the widget so the whole grid is visible.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int row = 0; row < rowCount; ++row)
        for (int col = 0; col < colCount; ++col) Item(col, row);
    SetEditable(true);
    FitToCells();
}

QTableWidgetItem* TStringGrid::Item(int col, int row)
{
    QTableWidgetItem* cell = item(row, col);
    if (!cell) {
        cell = new QTableWidgetItem;
        if (row == 0 || col == 0) {
            cell->setFlags(Qt::ItemIsEnabled);
            cell->setBackground(palette().button());
        }
        setItem(row, col, cell);
    }
    return cell;
}

QString TStringGrid::Cells(int col, int row) const
{
    const QTableWidgetItem* cell = item(row, col);
    return cell ? cell->text() : QString();
}

void TStringGrid::SetCells(int col, int row, const QString& text)
{
    Item(col, row)->setText(text);
    // A label or value wider than its column (fonts differ from one desktop to another) widens it.
    const int needed = fontMetrics().horizontalAdvance(text) + 12;
    if (needed > columnWidth(col)) SetColWidth(col, needed);
}

void TStringGrid::SetColWidth(int col, int width)
{
    setColumnWidth(col, width);
    FitToCells();
}

void TStringGrid::SetEditable(bool value)
{
    editable = value;
    for (int row = 1; row < rowCount(); ++row)
        for (int col = 1; col < columnCount(); ++col) {
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (editable) flags |= Qt::ItemIsEditable;
            Item(col, row)->setFlags(flags);
        }
}

void TStringGrid::FitToCells()
{
    // The frame is counted on both sides; the headers are hidden, so they add nothing to the size.
    int width = 2 * frameWidth();
    for (int col = 0; col < columnCount(); ++col) width += columnWidth(col);
    int height = 2 * frameWidth();
    for (int row = 0; row < rowCount(); ++row) height += rowHeight(row);
    setFixedSize(width, height);
}
