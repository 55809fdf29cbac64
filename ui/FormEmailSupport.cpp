/*
 * Shows the support address, read from the setting named by SupportEmailValue, as a clickable
 * link. If the value is not a plain mail address, the dialog shows a disabled note and names the
 * settings file to edit instead. A click on the link goes through OnClickEmailSupport, which
 * checks the address again and hands a mailto URL with a fixed subject to the shell.
 */
#include "ui/FormEmailSupport.h"

#include "ui/services/Configuration.h"
#include "ui/services/HandlerGuard.h"
#include "ui/services/ShellOpen.h"
#include "ui/services/WindowPlacement.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Points at the newest dialog; the destructor in the header clears it only while it still points
// there.
TEmailSupportForm* EmailSupportForm = nullptr;

const QString SupportEmailValue = "Support email";

// Example: "a@b" passes, while "@b", "a@", "a@b@c", "a b@c", "a@b?x", "a%b@c" and "a#b@c" all
// fail.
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

    // Trimmed so that blanks around a hand-edited setting do not make the address unusable.
    SupportAddress = ReadValue(SupportEmailValue).trimmed();
    const bool usable = IsPlainMailAddress(SupportAddress);

    Label1 = new QLabel("For support, send email to:", this);
    Label1->setObjectName("Label1");
    LinkLabel1 = new QLabel(this);
    LinkLabel1->setObjectName("LinkLabel1");
    LinkLabel1->setTextFormat(Qt::RichText);
    // Qt must not open the href itself: the click reaches linkActivated, and the handler builds
    // the URL from SupportAddress, so the href text is never used.
    LinkLabel1->setOpenExternalLinks(false);
    SettingLabel = new QLabel(this);
    SettingLabel->setObjectName("SettingLabel");
    SettingLabel->setWordWrap(true);
    if (usable) {
        // Escaped because the label renders rich text.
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
    FitHeightToText();
    CentreOnScreen(*this);
    connect(LinkLabel1, &QLabel::linkActivated, this, [this](const QString&) { RunGuarded([this] { OnClickEmailSupport(); }); });
    EmailSupportForm = this;
}

void TEmailSupportForm::FitHeightToText()
{
    // 391 pixels wide as designed, as tall as the wrapped texts need (at least the designed 151), so that no
    // line is cut off.
    const int width = 391;
    const QMargins margins = layout()->contentsMargins();
    const int inner = width - margins.left() - margins.right();
    const int frame = 2 * Memo1->frameWidth();
    // Document margins on both sides, rounded up so the text width is never overestimated.
    const int documentMargin = static_cast<int>(std::ceil(2 * Memo1->document()->documentMargin()));
    const QRect text = Memo1->fontMetrics().boundingRect(QRect(0, 0, inner - frame - documentMargin, 100000),
                                                         Qt::TextWordWrap, Memo1->toPlainText());
    // One extra line of slack on top of the measured text, so that wrapping inside the edit cannot
    // cut off the last line.
    Memo1->setMinimumHeight(text.height() + frame + documentMargin + Memo1->fontMetrics().lineSpacing());
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // heightForWidth returns -1 for a layout whose height does not depend on its width; the
    // minimum height is used in that case.
    const int height = std::max(151, layout()->heightForWidth(width) > 0 ? layout()->heightForWidth(width)
                                                                          : layout()->minimumSize().height());
    setFixedSize(width, std::max(height, layout()->minimumSize().height()));
}

void TEmailSupportForm::OnClickEmailSupport()
{
    // Checked again because SupportAddress is a public member and may have changed since the
    // dialog was built.
    if (!IsPlainMailAddress(SupportAddress)) return;
    OpenWithShell(SupportMailUrl(SupportAddress));
}
