#include "ui/FormEmailSupport.h"

#include "ui/services/Configuration.h"
#include "ui/services/HandlerGuard.h"
#include "ui/services/ShellOpen.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>
#include <QUrlQuery>
#include <QVBoxLayout>

TEmailSupportForm* EmailSupportForm = nullptr;

const QString SupportEmailValue = "Support email";

bool IsPlainMailAddress(const QString& address)
{
    if (address.count('@') != 1) return false;
    const qsizetype at = address.indexOf('@');
    if (at == 0 || at == address.size() - 1) return false;
    for (const QChar c : address)
        if (c.isSpace() || c == '?' || c == '&' || c.category() == QChar::Other_Control || c == '%' || c == '#')
            return false;
    return true;
}

QUrl SupportMailUrl(const QString& address)
{
    QUrl url;
    url.setScheme("mailto");
    url.setPath(address);
    QUrlQuery query;
    query.addQueryItem("subject", "Scenario generator support");
    url.setQuery(query);
    return url;
}

TEmailSupportForm::TEmailSupportForm(QWidget* owner) : QDialog(owner)
{
    setObjectName("EmailSupportForm");
    setWindowTitle("Email support");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(391, 151);

    SupportAddress = ReadValue(SupportEmailValue).trimmed();
    const bool usable = IsPlainMailAddress(SupportAddress);

    Label1 = new QLabel("For support, send email to:", this);
    Label1->setObjectName("Label1");
    LinkLabel1 = new QLabel(this);
    LinkLabel1->setObjectName("LinkLabel1");
    LinkLabel1->setTextFormat(Qt::RichText);
    LinkLabel1->setOpenExternalLinks(false);
    SettingLabel = new QLabel(this);
    SettingLabel->setObjectName("SettingLabel");
    SettingLabel->setWordWrap(true);
    if (usable) {
        LinkLabel1->setText("<a href=\"mailto\">" + SupportAddress.toHtmlEscaped() + "</a>");
        SettingLabel->hide();
    } else {
        LinkLabel1->setText("(no support address configured)");
        LinkLabel1->setEnabled(false);
        SettingLabel->setText("Fill in the setting \"" + SupportEmailValue + "\" of " +
                              QSettings("Kestrane", "Generator").fileName() + " with a mail address.");
    }
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringList{"Response is not guaranteeed, because this is free software.", "",
                                    "The source code of this program is available; inquiries about it can "
                                    "be sent to the address shown above."}
                            .join('\n'));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(LinkLabel1);
    layout->addWidget(SettingLabel);
    layout->addWidget(Memo1, 1);
    connect(LinkLabel1, &QLabel::linkActivated, this, [this](const QString&) { RunGuarded([this] { OnClickEmailSupport(); }); });
    EmailSupportForm = this;
}

void TEmailSupportForm::OnClickEmailSupport()
{
    if (!IsPlainMailAddress(SupportAddress)) return;
    OpenWithShell(SupportMailUrl(SupportAddress));
}
