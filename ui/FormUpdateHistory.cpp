/*
 * Fetches month-end par yields for ten maturities, either from the local history of curves or from
 * the FRED service, and extends that history file by one month at a time. For Get Yield Curve, a
 * month after the history's last date goes to the network: RetrieveCurve sends one synchronous
 * request per series through RequestObservation. The outcome goes to OnRequestCompleted or
 * OnRequestError, which set RequestOk, RequestValue and FailureReason, and the values are
 * collected into Rates. Earlier months are read from Curves. Update reloads the file, works out
 * the month after its last, fetches it, inserts it and saves, and it undoes the insert in memory
 * if the save fails. The commandRunning flag blocks both commands from running again during pumped
 * messages, and it also blocks closing.
 */
#include "ui/FormUpdateHistory.h"

#include "data/AtomicSave.h"
#include "data/HistoricalCurves.h"
#include "data/ScenarioSet.h"
#include "data/UiSeams.h"
#include "data/YieldCurve.h"
#include "ui/services/BusyScope.h"
#include "ui/services/HandlerGuard.h"
#include "ui/widgets/CellNumber.h"
#include "ui/services/Configuration.h"
#include "ui/services/FredService.h"
#include "ui/services/HttpGet.h"
#include "ui/widgets/MonthSpinEdit.h"
#include "ui/widgets/NewWidgets.h"
#include "ui/services/ObservationAnswer.h"
#include "ui/widgets/StringGrid.h"
#include "ui/widgets/WindowFrame.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

// Each constructor sets this pointer, and only the destructor of the window it still names clears
// it.
TUpdateHistoryForm* UpdateHistoryForm = nullptr;

// Index i is maturity row i+1 of the grid, Rates[i] and maturityLabels[i]; RetrieveCurve requests
// the series in this order.
const char* const TUpdateHistoryForm::kSeriesIds[10] = {"DGS3MO", "DGS6MO", "DGS1",  "DGS2",  "DGS3",
                                                        "DGS5",   "DGS7",   "DGS10", "DGS20", "DGS30"};

namespace {

// One clock shared by every window; while it is empty, Today falls back to the system date.
TUpdateHistoryForm::Clock& InstalledClock()
{
    static TUpdateHistoryForm::Clock clock;
    return clock;
}

// An installed clock replaces the system date wherever the window takes today's month.
QDate Today() { return InstalledClock() ? InstalledClock()() : QDate::currentDate(); }

// Has the shape of the reader that ReadFredServiceSettings is handed.
QString SettingValue(const QString& name) { return ReadValue(name); }

// The store's file name is put into messages so the user knows which file to edit.
QString SettingsFile() { return OpenConfigurationStore()->fileName(); }

// Seventeen fixed lines; the memo shows them without wrapping.
const char* const kMemoLines[17] = {
    "You can obtain historical month-end bond curves",
    "using the \"Get Yield Curve\" button at left.",
    "",
    "First specify the year and month in YYYYMM form,",
    "then click the button.",
    "",
    "The end-of-month bond curve will be retrieved",
    "from historical data on this computer unless the",
    "requested date is more recent than available here.",
    "More recent data will be retrieved from the Federal",
    "Reserve Bank of St. Louis using its FRED database.",
    "Data is from the H.15 release.",
    "",
    "You can update the database of historical curves",
    "used by this program using the \"Update\" button",
    "below.  Each time you click the button, one more",
    "month of history will be added to the database.",
};

// The labels that tell what a button is doing: maroon, bold and italic.
QLabel* NewStatusLabel(QWidget* parent, const char* name)
{
    // The label stays empty until a command writes "Retrieving..." into it.
    QLabel* label = NewLabel(parent, name, QString());
    QFont font = label->font();
    font.setBold(true);
    font.setItalic(true);
    label->setFont(font);
    label->setStyleSheet("color: maroon;");
    return label;
}

void Error(const std::string& text) { ShowMessageBox(text, "Error", MessageIcon::Error); }

// A value from the service as a message shows it: printable characters only, none that a message box could
// take for markup, and not too long to read.
std::string ShownValue(const std::string& value)
{
    // With a 50-character value, the loop returns the first 40 characters plus "..."; a value of
    // exactly 40 ends the loop before the check and comes back with no "...".
    constexpr std::size_t kLongest = 40;
    std::string shown;
    for (const char c : value) {
        if (shown.size() == kLongest) return shown + "...";
        // Control characters, each byte of a non-ASCII character, and <, > and & each become one
        // '?'.
        shown += c >= ' ' && c <= '~' && c != '<' && c != '>' && c != '&' ? c : '?';
    }
    return shown;
}

} // namespace

// The clock is a single static, so installing one affects every window and every later call to
// Today.
void TUpdateHistoryForm::SetClock(Clock clock) { InstalledClock() = std::move(clock); }

TUpdateHistoryForm::TUpdateHistoryForm(QWidget* owner)
    : QWidget(owner, Qt::Window | kTitleAndCloseBox)
{
    // The global is set before any widget exists.
    UpdateHistoryForm = this;
    setObjectName("UpdateHistoryForm");
    setWindowTitle("Historical yield curves from Federal Reserve Bank of St. Louis");

    Label2 = NewLabel(this, "Label2", "Date (YYYYMM):");
    DateSpinEdit = NewMonthSpinEdit(this, "DateSpinEdit");
    DateSpinEdit->setSingleStep(1);
    GetYieldCurveButton = NewButton(this, "GetYieldCurveButton", "Get Yield Curve");
    StatusLabel = NewStatusLabel(this, "StatusLabel");
    // Two columns (maturity and rate) and 11 rows: a heading row plus one row per series.
    StringGrid1 = new TStringGrid(2, 11, this, "StringGrid1");
    StringGrid1->SetColWidth(1, 90);
    StringGrid1->SetEditable(false);
    QStringList lines;
    for (const char* line : kMemoLines) lines << line;
    DocMemo = NewMemo(this, "DocMemo", lines);
    DocMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    UpdateButton = NewButton(this, "UpdateButton", "Update Historical Database on this PC by one month");
    StatusLabel2 = NewStatusLabel(this, "StatusLabel2");
    HistDateLabel = NewLabel(this, "HistDateLabel", QString());
    Client1 = new QNetworkAccessManager(this);
    Client1->setObjectName("Client1");

    auto* date = new QHBoxLayout;
    date->addWidget(Label2);
    date->addWidget(DateSpinEdit);
    date->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addLayout(date);
    left->addWidget(GetYieldCurveButton);
    left->addWidget(StatusLabel);
    left->addWidget(StringGrid1);
    left->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(DocMemo, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(UpdateButton, 0, Qt::AlignHCenter);
    layout->addWidget(StatusLabel2, 0, Qt::AlignHCenter);
    layout->addWidget(HistDateLabel, 0, Qt::AlignHCenter);
    setFixedSize(547, 424);

    // The path is fixed when the window opens; Update reloads from it each time.
    HistoryPath = HistoricalCurvesFilePath();
    Curves = std::make_unique<HistoricalCurvesClass>();
    ShowLastDate(Curves->LastDate());

    const QDate today = Today();
    CurrentYear = today.year();
    CurrentMonth = today.month();
    CurrentDate = CurrentYear * 100 + CurrentMonth;
    // In January the previous month is December of the year before: for year Y, Y*100 + 1 - 89 =
    // Y*100 - 88, i.e. (Y-1)*100 + 12.
    PreviousDate = CurrentMonth == 1 ? CurrentYear * 100 - 88 : CurrentDate - 1;

    // The range first, so that the value is taken within it: an empty history (or a clock behind the
    // file) starts at the newest month the service can have.
    DateSpinEdit->OfferCalendarMonths(195304, PreviousDate);
    DateSpinEdit->setValue(Curves->Empty() ? PreviousDate : Curves->LastDate());

    StringGrid1->SetCells(0, 0, "Maturity");
    StringGrid1->SetCells(1, 0, "Bond Rate");
    for (int i = 0; i < 10; ++i)
        StringGrid1->SetCells(0, i + 1, QString::fromStdString(ScenarioSetClass::maturityLabels[i]));

    // These values are only a start: ServiceProblem reads the settings again before each command,
    // so an address or key edited in the settings file is used without reopening the window.
    const FredServiceSettings settings = ReadFredServiceSettings(SettingValue);
    BaseUrl = settings.baseUrl.toStdString();
    ApiKey = settings.apiKey.toStdString();
    RequestOk = false;

    ConnectHandler(DateSpinEdit, &QSpinBox::valueChanged, this, &TUpdateHistoryForm::OnChangeSpinEdit);
    // A typed month outside the offered range is reported, and the curve shown stays as it is.
    // RunGuarded wraps the lambda as ConnectHandler wraps the other handlers.
    connect(DateSpinEdit, &TMonthSpinEdit::monthRefused, this, [this](const QString& typed) {
        RunGuarded([&] { TellRefusedMonth(*DateSpinEdit, typed, "a month that can be fetched", "the curve shown"); });
    });
    ConnectHandler(GetYieldCurveButton, &QPushButton::clicked, this, &TUpdateHistoryForm::GetYieldCurveButtonClick);
    ConnectHandler(UpdateButton, &QPushButton::clicked, this, &TUpdateHistoryForm::UpdateButtonClick);
}

TUpdateHistoryForm::~TUpdateHistoryForm()
{
    if (UpdateHistoryForm == this) UpdateHistoryForm = nullptr;
}

void TUpdateHistoryForm::closeEvent(QCloseEvent* event)
{
    // A command still uses the history and the network client: the window stays until it returns.
    if (commandRunning) {
        event->ignore();
        return;
    }
    // Curves is freed here, so a command started after the close returns at its first check.
    Curves.reset();
    event->accept();
}

void TUpdateHistoryForm::ShowLastDate(int lastDate)
{
    // A last date of 0 is shown as "none".
    HistDateLabel->setText(lastDate == 0 ? QStringLiteral("Last date in database: none")
                                         : QStringLiteral("Last date in database: %1").arg(lastDate));
}

void TUpdateHistoryForm::OnChangeSpinEdit() { StepMonthPart(*DateSpinEdit); }

// Refreshes BaseUrl and ApiKey from the settings, then checks them; an empty result means a
// request can be sent.
std::string TUpdateHistoryForm::ServiceProblem()
{
    const FredServiceSettings settings = ReadFredServiceSettings(SettingValue);
    BaseUrl = settings.baseUrl.toStdString();
    ApiKey = settings.apiKey.toStdString();
    return RequestProblem();
}

// The key is checked first, so a bad key is reported even when the address is also wrong.
std::string TUpdateHistoryForm::RequestProblem() const
{
    const QString key = QString::fromStdString(ApiKey);
    const QString settingsFile = SettingsFile();
    const QString keyProblem = ApiKeyProblem(key, settingsFile);
    if (!keyProblem.isEmpty()) return keyProblem.toStdString();
    // The address is shown as typed, which may be with the key pasted into it.
    return WithoutApiKey(BaseUrlProblem(QString::fromStdString(BaseUrl), settingsFile), key).toStdString();
}

bool TUpdateHistoryForm::RequestObservation(const std::string& series, const std::string& realtime,
                                            const std::string& observation)
{
    // A stale true from the previous request would report this one as a success.
    RequestOk = false;
    RequestValue = 0.0;
    // A missing key or unusable address stops here, before any network traffic, with the reason
    // kept for TellRetrievalFailure.
    FailureReason = RequestProblem();
    if (!FailureReason.empty()) return false;
    const QUrl url = ObservationUrl(QString::fromStdString(BaseUrl), QString::fromStdString(ApiKey),
                                    QString::fromStdString(series), QString::fromStdString(realtime),
                                    QString::fromStdString(observation));
    // Kept so that OnRequestCompleted can name the series and month in its messages.
    requestSeries = series;
    requestObservation = observation;
    // Limits on silence, total time and body size, so that a stalled or oversized answer ends as a
    // failure.
    HttpGetLimits limits;
    limits.silenceMs = TransferTimeoutMs;
    limits.deadlineMs = RequestDeadlineMs;
    limits.maxBodyBytes = AnswerLimitBytes;
    // Blocks until the limits or the answer end the request; the callers pump messages before
    // calling so that "Retrieving..." is visible.
    const HttpGetOutcome outcome = SynchronousGet(*Client1, url, limits);
    if (outcome.answered)
        OnRequestCompleted(outcome.body);
    else
        OnRequestError(outcome.errorText);
    // Exactly one of the two handlers has just set RequestOk.
    return RequestOk;
}

void TUpdateHistoryForm::OnRequestCompleted(const QByteArray& body)
{
    RequestOk = false;
    RequestValue = 0.0;
    // The first seven characters of the observation date name the month in messages.
    const std::string month = requestObservation.substr(0, 7);
    const ObservationAnswer answer = ReadObservationAnswer(body);
    switch (answer.kind) {
    case ObservationAnswer::Kind::Unreadable:
        FailureReason = "The service's answer for " + requestSeries + " in " + month +
                        " could not be read: it is neither an observation nor an error message of the service.";
        return;
    case ObservationAnswer::Kind::ServiceError:
        // The service's words tell a key it does not know from a series it does not have.
        FailureReason = "The service refused the request for " + requestSeries + " in " + month + ": " +
                        ShownServiceMessage(QString::fromStdString(answer.text), QString::fromStdString(ApiKey))
                            .toStdString();
        return;
    case ObservationAnswer::Kind::NoObservation:
        FailureReason = "The service has no observation of " + requestSeries + " for " + month + ".";
        return;
    case ObservationAnswer::Kind::Value: break;
    }
    const std::string answered =
        "The service answered \"" + ShownValue(answer.text) + "\" for " + requestSeries + " in " + month + ": ";
    // Only a text that reads wholly as a number gives a rate.
    const std::optional<double> rate = RateOfObservationValue(answer.text);
    if (!rate) {
        // A number read from the start of the text ("4,64" as 4) would be another rate than the one answered.
        FailureReason = answered + "no rate can be read from it (a decimal number such as 4.64 is expected).";
        return;
    }
    if (!HistoryFileHoldsRate(*rate)) {
        // Stored, it would make the history file unreadable at the next Update.
        FailureReason = answered + "a rate in percent must lie between -100 and 100, so the historical data file "
                                   "cannot hold it.";
        return;
    }
    // Only this path sets RequestOk, so the rate is both readable and storable in the history
    // file.
    RequestOk = true;
    RequestValue = *rate;
}

void TUpdateHistoryForm::OnRequestError(const QString& errorText)
{
    // What failed, where, and which setting leads there: a refused connection alone names neither.
    const QString text = QStringLiteral("The request to %1 failed: %2\nCheck the network connection and the "
                                        "setting \"%3\" in the settings file %4 (the service's own address is %5).")
                             .arg(QString::fromStdString(BaseUrl), errorText, kFredBaseUrlSetting, SettingsFile(),
                                  kFredDefaultBaseUrl);
    // The address may carry the key, so the key is removed from the whole message.
    FailureReason = WithoutApiKey(text, QString::fromStdString(ApiKey)).toStdString();
    RequestOk = false;
    RequestValue = 0.0;
}

void TUpdateHistoryForm::TellRetrievalFailure(const std::string& sentence)
{
    // The general sentence comes first, then the specific reason on its own line, if there is one.
    const std::string text = FailureReason.empty() ? sentence : sentence + "\n" + FailureReason;
    Error(WithoutApiKey(QString::fromStdString(text), QString::fromStdString(ApiKey)).toStdString());
}

bool TUpdateHistoryForm::RetrieveCurve(int month)
{
    // Asks for the value of the requested month as it is known in the current month.
    const std::string realtime = FirstDayOfMonth(CurrentDate).toStdString();
    const std::string observation = FirstDayOfMonth(month).toStdString();
    for (int i = 0; i < 10; ++i) {
        // Stops at the first failure; Rates then holds this call's values only up to the failing
        // series.
        if (!RequestObservation(kSeriesIds[i], realtime, observation)) return false;
        Rates[i] = RequestValue;
    }
    return true;
}

void TUpdateHistoryForm::ShowRates()
{
    for (int i = 0; i < 10; ++i) {
        StringGrid1->SetCells(1, i + 1, CellText4(Rates[i]));
        // Pumping after each row lets every rate appear as it is written.
        ProcessPendingMessages();
    }
}

void TUpdateHistoryForm::GetYieldCurveButtonClick()
{
    // Pumped messages can deliver a second click while a command runs, and Curves is null after a
    // close.
    if (commandRunning || !Curves) return;
    // A month typed but not taken is told, not exchanged for the month the field still holds.
    if (DateSpinEdit->RefusePendingText()) return;
    // Both buttons are disabled for the whole command.
    BusyScope scope(commandRunning, {GetYieldCurveButton, UpdateButton});
    const int month = DateSpinEdit->value();
    // Months after the history's last date can only come from the service; every other month is
    // read from the file.
    if (month > Curves->LastDate()) {
        const std::string problem = ServiceProblem();
        if (!problem.empty()) {
            Error(problem);
            return;
        }
        StatusLabel->setText("Retrieving...");
        ProcessPendingMessages();
        const bool ok = RetrieveCurve(month);
        StatusLabel->clear();
        ProcessPendingMessages();
        if (!ok) {
            TellRetrievalFailure("An error occurred while retrieving from FRED.");
            // Rates is zeroed, but the grid keeps what it showed before this click.
            Rates.fill(0.0);
            return;
        }
    } else {
        const YieldCurveClass* curve = Curves->GetCurve(month);
        if (!curve) {
            // A month before the history's first or in a gap: the grid must not show another month's curve.
            for (int i = 0; i < 10; ++i) StringGrid1->SetCells(1, i + 1, QString());
            ShowMessageBox("The historical data file has no curve for " + std::to_string(month) + ".",
                           "Information", MessageIcon::Information);
            return;
        }
        // Par yield i follows the same maturity order as kSeriesIds.
        for (int i = 0; i < 10; ++i) Rates[i] = curve->GetParYield(i);
    }
    ShowRates();
}

void TUpdateHistoryForm::UpdateButtonClick()
{
    if (commandRunning || !Curves) return;
    BusyScope scope(commandRunning, {GetYieldCurveButton, UpdateButton});
    // Another window may have saved months since this one opened: start from the file as it is now.
    Curves->Load(HistoryPath);
    ShowLastDate(Curves->LastDate());
    // Saving after a partial read would write back only the months that were read.
    if (Curves->LoadStoppedEarly()) {
        Error("The historical data file " + HistoryPath + " was not updated: " + Curves->StopMessage() +
              " Saving over it would drop the months that were not read; repair the file and try again.");
        return;
    }
    if (Curves->Empty()) {
        Error("The historical data file " + HistoryPath +
              " holds no months, so there is no month to continue from. Nothing was updated.");
        return;
    }
    const int last = Curves->LastDate();
    // December rolls into January: for a last date Y*100 + 12, adding 89 gives Y*100 + 101, i.e.
    // (Y+1)*100 + 1; any other month just adds 1.
    const int next = last % 100 == 12 ? last + 89 : last + 1;
    // A clock behind the file would otherwise fetch months that have not happened yet.
    if (next >= CurrentDate) {
        ShowMessageBox("Historical data file is already up to date.", "No new data", MessageIcon::Information);
        return;
    }
    const std::string problem = ServiceProblem();
    if (!problem.empty()) {
        Error(problem);
        return;
    }
    StatusLabel2->setText("Retrieving...");
    ProcessPendingMessages();
    // A month is inserted only after all ten series have answered, so a partial curve is never
    // stored.
    if (RetrieveCurve(next)) {
        YieldCurveClass curve;
        curve.SetParYields(Rates.data());
        Curves->Insert(next, curve);
        ShowLastDate(Curves->LastDate());
        ProcessPendingMessages();
        if (!Curves->Save(HistoryPath)) {
            ReportSaveFailure(LastSaveFailure());
            // The file keeps its months; so does the window.
            Curves->curves.erase(next);
            ShowLastDate(last);
        }
    } else {
        TellRetrievalFailure("An error occurred while retrieving from FRED.  Database was not updated.");
        ShowLastDate(last);
        ProcessPendingMessages();
    }
    // The status label is cleared on the success, save-failure and retrieval-failure paths alike.
    StatusLabel2->clear();
    ProcessPendingMessages();
}
