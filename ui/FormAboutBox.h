#pragma once
// "About this scenario generator": a picture made by the program's own generator and the product text.
#include <QDialog>

class QLabel;
class QPlainTextEdit;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner = nullptr);

    QLabel* Image1;
    QPlainTextEdit* Memo1;
};

extern TAboutBox* AboutBox;
