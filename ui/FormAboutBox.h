#pragma once
// "About this scenario generator": a picture made by the program's own generator and the product text.
#include <QDialog>

class QLabel;
class QPlainTextEdit;

class TAboutBox;
extern TAboutBox* AboutBox;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner = nullptr);
    ~TAboutBox() override { if (AboutBox == this) AboutBox = nullptr; }

    QLabel* Image1;
    QPlainTextEdit* Memo1;
};

