/*
 * A fixed-height modal list picker with two centred labels, a single-selection list, OK and
 * Cancel. A caller fills it with FillList and opens it with ShowModal, which clears Selection
 * first. OK copies the selected row's text into Selection and accepts; Cancel, Escape and
 * window-system closes all go through CancelButtonClick and leave Selection empty. Every caption
 * change refits the width so the title bar shows the whole caption.
 */
#include "ui/dialogs/FormSelectScenarios.h"

#include "ui/services/HandlerGuard.h"
#include "ui/services/ModalDialogs.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TSelectScenariosForm* SelectScenariosForm = nullptr;

TSelectScenariosForm::TSelectScenariosForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("SelectScenariosForm");
    setWindowTitle("Available scenario sets");
    Label1 = new QLabel("Select scenarios to analyze:", this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignHCenter);
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    Label2->setAlignment(Qt::AlignHCenter);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    CancelButton = new QPushButton("Cancel", this);
    CancelButton->setObjectName("CancelButton");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(ListBox1);
    layout->addLayout(buttons);
    // The default caption is fitted here; a caller's later caption is refitted in changeEvent.
    FitCaption();

    ConnectHandler(OKButton, &QPushButton::clicked, this, &TSelectScenariosForm::OKButtonClick);
    ConnectHandler(CancelButton, &QPushButton::clicked, this, &TSelectScenariosForm::CancelButtonClick);
}

TSelectScenariosForm::~TSelectScenariosForm()
{
    // A picker that is not the one held leaves the shared pointer alone.
    if (SelectScenariosForm == this) SelectScenariosForm = nullptr;
}

int TSelectScenariosForm::CaptionWidth(const QString& caption) const
{
    // Title bars draw the caption in a bold face beside the window's icon and buttons.
    QFont titleFont = font();
    titleFont.setBold(true);
    return QFontMetrics(titleFont).horizontalAdvance(caption) + kTitleBarRoom;
}

// The width is the larger of 223 and the caption's need, and the height stays 304: a bold caption
// 300 pixels wide gives max(223, 300 + 120) = 420.
void TSelectScenariosForm::FitCaption() { setFixedSize(std::max(223, CaptionWidth(windowTitle())), 304); }

void TSelectScenariosForm::changeEvent(QEvent* event)
{
    // Each caller sets its own caption: the window widens so that the title bar shows all of it.
    if (event->type() == QEvent::WindowTitleChange) FitCaption();
    QDialog::changeEvent(event);
}

void TSelectScenariosForm::FillList(const std::vector<std::string>& names)
{
    ListBox1->clear();
    for (const std::string& name : names) ListBox1->addItem(QString::fromStdString(name));
    // An empty list gets no current row, so OK then does nothing and only Cancel or a close ends
    // the window.
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
}

int TSelectScenariosForm::ShowModal()
{
    Selection.clear();
    return ExecModal(*this);
}

void TSelectScenariosForm::OKButtonClick()
{
    QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    // With nothing selected the window stays open and Selection keeps its value.
    if (selected.isEmpty()) return;
    // Single selection leaves at most one item; its text is stored as UTF-8.
    Selection = selected.constFirst()->text().toStdString();
    accept();
}

void TSelectScenariosForm::CancelButtonClick()
{
    Selection.clear();
    // The base reject is called directly, because this class's reject calls CancelButtonClick and
    // would loop.
    QDialog::reject();
}

void TSelectScenariosForm::reject()
{
    // Escape and any close by the window system count as Cancel.
    CancelButtonClick();
}
