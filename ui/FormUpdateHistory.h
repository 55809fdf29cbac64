#pragma once
// Keeps the historical curve database up to date from the economic-data web service: shows the bond
// curve of any month (from the history, or from the service for months after its last one), and adds the
// month after the history's last month, one month per click.
#include "ui/widgets/MonthSpinEdit.h"
#include <QDate>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

class HistoricalCurvesClass;
class QLabel;
class QNetworkAccessManager;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TStringGrid;

class TUpdateHistoryForm : public QWidget {
    Q_OBJECT
public:
    explicit TUpdateHistoryForm(QWidget* owner);
    ~TUpdateHistoryForm() override;

    // One request of one series; returns RequestOk.
    bool RequestObservation(const std::string& series, const std::string& realtime, const std::string& observation);
    // The ten series of one month YYYYMM into Rates, stopping at the first failure.
    bool RetrieveCurve(int month);

    void GetYieldCurveButtonClick();
    void UpdateButtonClick();
    // An answer with an HTTP status, judged by its body alone. Without a rate, FailureReason says why: the
    // service's own error message, that it has no observation of the series for the month, or the value it
    // answered that is not wholly a decimal number ("4,64", "4.64abc") or a number the history file could
    // not hold (4664 for 46.64%), with the series and the month.
    void OnRequestCompleted(const QByteArray& body);
    // A request that got no answer: FailureReason names the address, the network layer's reason and the
    // setting to check, without the key.
    void OnRequestError(const QString& errorText);
    void OnChangeSpinEdit();

    // Whether a command is under way (the window then refuses to close).
    bool CommandRunning() const { return commandRunning; }

    // The clock the window takes the current month from; an empty one restores the local clock.
    using Clock = std::function<QDate()>;
    static void SetClock(Clock clock);

    static const char* const kSeriesIds[10];

    QLabel* Label2;
    TMonthSpinEdit* DateSpinEdit;
    QPushButton* GetYieldCurveButton;
    QLabel* StatusLabel;
    TStringGrid* StringGrid1;
    QPlainTextEdit* DocMemo;
    QPushButton* UpdateButton;
    QLabel* StatusLabel2;
    QLabel* HistDateLabel;
    QNetworkAccessManager* Client1;

    std::string BaseUrl;
    std::string ApiKey;
    bool RequestOk = false;
    double RequestValue = 0.0;
    std::unique_ptr<HistoricalCurvesClass> Curves;
    int CurrentDate = 0;
    int CurrentMonth = 0;
    int CurrentYear = 0;
    int PreviousDate = 0;
    std::array<double, 10> Rates{};
    // Why the last request failed, as the button's message tells it after its own sentence; never holds the
    // key. Empty after a success.
    std::string FailureReason;
    // The file the history was loaded from when the window opened; Update reloads and saves it.
    std::string HistoryPath;
    // A request gives up when no byte has moved for this long, when its answer has not arrived whole
    // within the deadline, or when the answer passes the size limit.
    int TransferTimeoutMs = 30000;
    int RequestDeadlineMs = 60000;
    qint64 AnswerLimitBytes = qint64{1} << 20;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowLastDate(int lastDate);
    // Reads the address and key again; why no request may be sent, or an empty text.
    std::string ServiceProblem();
    // Why no request may be sent with the address and key the window holds, or an empty text.
    std::string RequestProblem() const;
    // One box for a failed retrieval: the button's sentence, then the failed request's reason.
    void TellRetrievalFailure(const std::string& sentence);
    void ShowRates();

    bool commandRunning = false;
    // The series and the observation date of the request under way, for its messages.
    std::string requestSeries;
    std::string requestObservation;
};

// The newest update window.
extern TUpdateHistoryForm* UpdateHistoryForm;
