#pragma once
// Named controls made in one line: every window gives its components the names the tests find them by.
#include <QString>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption);
QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption);
// A read-only memo holding lines.
QPlainTextEdit* NewMemo(QWidget* parent, const char* name, const QStringList& lines);
// A spin edit that brings a typed value outside [min, max] to the nearest limit when the typing ends
// (TClampingSpinBox: it says so, for the window's status line).
QSpinBox* NewSpinEdit(QWidget* parent, const char* name, int min, int max, int step, int value);
// A page named name added to pages under caption.
QWidget* NewTabSheet(QTabWidget* pages, const char* name, const QString& caption);
