#pragma once
// "Email support": the support address (the setting "Support email") as a link that starts a new mail in
// the user's mail program. With no usable address configured the link is disabled and the window says
// which setting to fill in.
#include <QDialog>
#include <QString>
#include <QUrl>

class QLabel;
class QPlainTextEdit;

class TEmailSupportForm;
extern TEmailSupportForm* EmailSupportForm;

class TEmailSupportForm : public QDialog {
    Q_OBJECT
public:
    explicit TEmailSupportForm(QWidget* owner = nullptr);
    ~TEmailSupportForm() override { if (EmailSupportForm == this) EmailSupportForm = nullptr; }

    void OnClickEmailSupport();

    QLabel* Label1;
    QLabel* LinkLabel1;
    QLabel* SettingLabel;   // shown only while no usable address is configured
    QPlainTextEdit* Memo1;

    QString SupportAddress;

private:
    void FitHeightToText();
};

// The name of the setting that holds the support address.
extern const QString SupportEmailValue;
// Whether address is a plain mail address that can go into a mailto URL as it is: one "@" with text on
// both sides, no blank, "?", "&" or control character.
bool IsPlainMailAddress(const QString& address);
// "mailto:" + address with the subject "Scenario generator support", encoded.
QUrl SupportMailUrl(const QString& address);

