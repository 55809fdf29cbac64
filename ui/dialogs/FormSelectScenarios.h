#pragma once
// The one modal list picker: a list of names with OK and Cancel, titled and filled by its caller before
// each use (parameter sets, yield-curve databases, scenario sets).
#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

class TSelectScenariosForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectScenariosForm(QWidget* owner);
    ~TSelectScenariosForm() override;

    // Replaces the list by names, in order, and selects the first.
    void FillList(const std::vector<std::string>& names);
    // Shows the picker modally. Selection is cleared first, so however the window closes, a use never
    // returns the choice of an earlier one.
    int ShowModal();

    void OKButtonClick();
    void CancelButtonClick();

    QLabel* Label1;
    QLabel* Label2;
    QListWidget* ListBox1;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    // The entry chosen by the last OK (UTF-8), empty after Cancel or any other close.
    std::string Selection;

    // The width a window needs for caption in its title bar, with room for the icon and the buttons.
    int CaptionWidth(const QString& caption) const;
    static constexpr int kTitleBarRoom = 120;

protected:
    void reject() override;
    void changeEvent(QEvent* event) override;

private:
    void FitCaption();
};

// The shared picker, reused for every choice.
extern TSelectScenariosForm* SelectScenariosForm;
