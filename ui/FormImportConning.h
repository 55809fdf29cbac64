#pragma once
// Turns one CSV file of Conning scenarios (a heading row, then every scenario's monthly rows stacked one
// below the other) into a scenario set of the working folder. The user picks the file, the column of each
// of the ten Treasury rates and of each of the ten funds' price return (its income return is the column
// after it), and names the set; the file is streamed into the set's files by ConningImportClass.
#include "data/ConningImport.h"

#include <QWidget>

#include <array>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class TImportConningForm : public QWidget {
    Q_OBJECT
public:
    explicit TImportConningForm(QWidget* owner);
    ~TImportConningForm() override;

    void SelectFileButtonClick();
    // The file's first row into HeaderRows (empty when it cannot be read).
    void ReadHeaderRow();
    // Every heading label shows the heading of its row's column; empty for a column outside the first row
    // or before a file was chosen.
    void OnChangeCol();
    void ImportButtonClick();
    void ImportFile();
    void HelpButtonClick();

    // The twenty column numbers as the spin edits hold them.
    ConningColumns Columns() const;

    QPushButton* SelectFileButton;
    QLabel* FileNameLabel;
    QLabel* Label46;
    QSpinBox* NumScenariosSpinEdit;
    QLabel* Label47;
    QSpinBox* SpinEdit22;
    QLabel* ShapeLabel;   // the shape the file is read as, in words
    QLabel* Label25;
    QLineEdit* ScenarioSetNameEdit;
    QLabel* TreasuryRatesLabel;
    QLabel* Label21;
    QLabel* Label23;
    QLabel* FundReturnsLabel;
    QLabel* Label22;
    QLabel* Label24;
    // Rate rows k = 0 .. 9: SpinEdit1 .. SpinEdit10 and Label26 .. Label35; fund rows: SpinEdit11 ..
    // SpinEdit20 and Label36 .. Label45.
    std::array<QLabel*, 10> RateRowLabels;
    std::array<QSpinBox*, 10> RateSpinEdits;
    std::array<QLabel*, 10> RateHeadingLabels;
    std::array<QLabel*, 10> FundRowLabels;
    std::array<QSpinBox*, 10> FundSpinEdits;
    std::array<QLabel*, 10> FundHeadingLabels;
    QPlainTextEdit* Memo1;
    QPushButton* ImportButton;
    QPushButton* HelpButton;

    // Paths whole; SourceFile is empty until a file is chosen.
    std::string SourceFile;
    std::string SetName;
    std::string TargetFolder;
    std::vector<std::string> HeaderRows;   // the fields of the file's first row
    // The file's shape: 10,000 scenarios of 1,200 months.
    ConningShape Shape;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool importRunning = false;
};

// The newest Conning import window.
extern TImportConningForm* ImportConningForm;
