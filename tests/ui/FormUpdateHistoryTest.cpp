/*
 * Tests the window that reads the month-end Treasury rates of ten series from FRED, shows them in
 * a grid and appends a month to the working folder's history file. Each test sets up a
 * StandInServer on loopback that answers each series from XML fixtures through a replaceable
 * responder, settings that point at it with kKey, a fixed clock, and recorded message boxes. The
 * tests cover the date range, the exact request of each series, every failure reason and the fact
 * that a failure stores nothing and asks for no later series. Also covered: key and address checks
 * before anything is sent, the key from the environment, two windows sharing one file, damaged
 * history, Get from the file or from the service, and closing while a command runs.
 */
#include "StandInServer.h"
#include "UiTestSupport.h"
#include "data/AtomicSave.h"
#include "data/HistoricalCurves.h"
#include "ui/FormMain.h"
#include "ui/FormUpdateHistory.h"
#include "ui/services/LongCommand.h"
#include "ui/widgets/StringGrid.h"
#include "support/FaultInjectingFileSystem.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// 32 lower-case hexadecimal characters, the form the window accepts; the key-check cases below
// vary exactly one of these traits. Tests assert that it never appears in a box or a label.
const QString kKey = "0123456789abcdef0123456789abcdef";
// The ten series in the order they are requested and in grid rows 1 to 10; index 3, DGS2, is the
// series the failure cases break by default.
const char* const kSeries[10] = {"DGS3MO", "DGS6MO", "DGS1", "DGS2", "DGS3", "DGS5", "DGS7", "DGS10", "DGS20", "DGS30"};
// The service's February 2024 answers, as the grid shows them.
const char* const kFebruary2024[10] = {"0.0545", "0.0530", "0.0501", "0.0464", "0.0443",
                                       "0.0426", "0.0428", "0.0425", "0.0451", "0.0438"};

// Folder of recorded service answers, one XML file per series and month, plus error answers.
QString FredFolder() { return QString::fromStdString(FixturePath("fred_xml")); }

// The real history up to and including the month year,month (its lines as they stand in the file).
std::string RealHistoryUpTo(int year, int month)
{
    // The fixture has "\r\n" line ends; looking for "\r\n" plus "year,month," matches only the
    // start of that month's row.
    const std::string all = ReadFileBytes(FixturePath("historical curves.csv"));
    const std::string last = std::to_string(year) + "," + std::to_string(month) + ",";
    const std::size_t at = all.find("\r\n" + last);
    // A month the file lacks gives an empty text, which UpdateSetup turns into no history file at
    // all.
    if (at == std::string::npos) return std::string();
    // Everything from the header through the end of the matched row, including its line end.
    return all.substr(0, all.find("\r\n", at + 2) + 2);
}

// Sets a value of the settings store that the control panel reads.
void StoreSetting(const QString& name, const QString& value)
{
    QSettings settings("Kestrane", "Generator");
    settings.setValue(name, value);
    // Flushes at once, so a window opened right afterwards reads the new value.
    settings.sync();
}

// Sets or clears an environment variable for its lifetime.
class ScopedEnvironment {
public:
    // Remembers the previous value and whether the variable was set at all, so the destructor can
    // restore either state exactly.
    ScopedEnvironment(const char* name, const QByteArray& value) : name(name), saved(qgetenv(name)), had(qEnvironmentVariableIsSet(name))
    {
        // A null QByteArray means "unset"; an empty but non-null one would set the variable to an
        // empty value.
        if (value.isNull()) qunsetenv(name);
        else qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (had) qputenv(name, saved);
        else qunsetenv(name);
    }

private:
    const char* name;
    QByteArray saved;
    bool had;
};

// The clock the window reads, for its lifetime.
class ScopedClock {
public:
    // SetClock is static, so the fixed date holds for every window opened during the clock's
    // lifetime; the destructor installs an empty function in its place.
    explicit ScopedClock(QDate today) { TUpdateHistoryForm::SetClock([today] { return today; }); }
    ~ScopedClock() { TUpdateHistoryForm::SetClock({}); }
};

// A control panel whose working folder holds history (none when empty), in March 2024, with the
// stand-in service answering from the fixtures unless a test installs another responder; the settings
// point at it with a dummy key.
struct UpdateSetup {
    // Declared first, so FRED_API_KEY is unset before anything else is built, and it is restored
    // last.
    ScopedEnvironment noKeyInEnvironment{"FRED_API_KEY", QByteArray()};
    ScopedClock clock;
    ScriptedMessageBoxes boxes;
    ControlPanelInFolder panel;
    // The default answer is the fixture file for the series named in the request, whatever month
    // is asked.
    StandInServer::Responder responder = [](const QUrl& r) { return FixtureAnswer(FredFolder(), SeriesOf(r)); };
    // The server calls through this->responder on each request, so a test can replace responder
    // after construction and the next request uses the new one.
    StandInServer server{[this](const QUrl& r) { return responder(r); }};

    // The default date, 2024-03-15, makes 2024-03 the current month and 202402 the latest month
    // the window can fetch.
    explicit UpdateSetup(const std::string& history, QDate today = QDate(2024, 3, 15)) : clock(today)
    {
        EXPECT_TRUE(server.Listening());
        // An empty history writes no file.
        if (!history.empty()) WriteFileBytes(History(), history);
        // Points the window at the StandInServer and stores kKey; a test that needs other values
        // overwrites them before opening the window.
        StoreSetting("FRED base URL", server.BaseUrl());
        StoreSetting("FRED API key", kKey);
    }
    std::string History() const { return panel.File("historical curves.csv"); }
    std::unique_ptr<TUpdateHistoryForm> Open() { return std::make_unique<TUpdateHistoryForm>(&panel.Panel()); }
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> captions;
        // Captions keeps the order in which the boxes were shown, so a test compares the whole
        // sequence.
        for (const RecordedMessage& m : boxes.shown) captions.push_back(m.caption);
        return captions;
    }
    // Every text the program showed, boxes and labels of form.
    void ExpectKeyNeverShown(const TUpdateHistoryForm& form) const
    {
        // Searches every recorded box text and every label of the form for kKey.
        for (const RecordedMessage& m : boxes.shown) EXPECT_EQ(m.text.find(kKey.toStdString()), std::string::npos) << m.text;
        for (const QLabel* label : form.findChildren<QLabel*>()) EXPECT_FALSE(label->text().contains(kKey));
    }
};

std::vector<std::string> Column(const TUpdateHistoryForm& form)
{
    std::vector<std::string> cells;
    // Column 1 of rows 1 to 10 holds the rates; row 0 is the heading.
    for (int row = 1; row <= 10; ++row) cells.push_back(form.StringGrid1->Cells(1, row).toStdString());
    return cells;
}

std::vector<std::string> Texts(const char* const values[10]) { return {values, values + 10}; }

// The first `count` series names, the exact list a run asks for when it stops after `count`
// series.
std::vector<QString> SeriesPrefix(int count) { return {kSeries, kSeries + count}; }

} // namespace

TEST(UpdateHistoryWindow, ShowsItsTextsAndTheMonthsItCanFetch)
{
    // With history up to 202401 and the clock in 2024-03, the spin edit runs from 195304 to the
    // previous month, 202402, and starts at the file's last month.
    UpdateSetup setup(RealHistoryUpTo(2024, 1));
    auto form = setup.Open();
    EXPECT_EQ(form->windowTitle(), "Historical yield curves from Federal Reserve Bank of St. Louis");
    const QStringList memo = form->DocMemo->toPlainText().split('\n');
    ASSERT_EQ(memo.size(), 17);
    EXPECT_EQ(memo[1], "using the \"Get Yield Curve\" button at left.");
    EXPECT_EQ(memo[2], "");
    EXPECT_EQ(memo[15], "below.  Each time you click the button, one more");
    EXPECT_EQ(memo[16], "month of history will be added to the database.");
    EXPECT_TRUE(form->DocMemo->isReadOnly());
    EXPECT_EQ(form->GetYieldCurveButton->text(), "Get Yield Curve");
    EXPECT_EQ(form->UpdateButton->text(), "Update Historical Database on this PC by one month");
    EXPECT_EQ(form->Label2->text(), "Date (YYYYMM):");
    EXPECT_EQ(form->StringGrid1->Cells(0, 0), "Maturity");
    EXPECT_EQ(form->StringGrid1->Cells(1, 0), "Bond Rate");
    EXPECT_EQ(form->StringGrid1->Cells(0, 1), "3mo");
    EXPECT_EQ(form->StringGrid1->Cells(0, 10), "30yr");
    EXPECT_EQ(form->HistDateLabel->text(), "Last date in database: 202401");
    EXPECT_EQ(form->DateSpinEdit->minimum(), 195304);
    EXPECT_EQ(form->DateSpinEdit->maximum(), 202402);
    EXPECT_EQ(form->DateSpinEdit->value(), 202401);
    EXPECT_EQ(form->CurrentDate, 202403);
    EXPECT_FALSE(form->RequestOk);
    EXPECT_TRUE(setup.boxes.shown.empty());
    // Opening the window shows no box and sends no request.
    EXPECT_TRUE(setup.server.requests.empty());
}

TEST(UpdateHistoryWindow, SpinEditRangeEndsAtThePreviousMonthAndStepsOverTheYearEnd)
{
    {
        SCOPED_TRACE("January 2025");
        UpdateSetup setup(RealHistoryUpTo(2024, 1), QDate(2025, 1, 10));
        auto form = setup.Open();
        // The previous month wraps the year: a clock in January 2025 gives 202412.
        EXPECT_EQ(form->PreviousDate, 202412);
        EXPECT_EQ(form->DateSpinEdit->maximum(), 202412);
        // Above the range: the edit keeps it within, and no month step runs.
        form->DateSpinEdit->setValue(202413);
        EXPECT_EQ(form->DateSpinEdit->value(), 202412);
    }
    {
        SCOPED_TRACE("March 2025");
        UpdateSetup setup(RealHistoryUpTo(2024, 1), QDate(2025, 3, 10));
        auto form = setup.Open();
        // Month 13 and month 00 step over the year end (202413 shows 202501, 202400 shows 202312,
        // 195400 shows 195312, still above the 195304 minimum), and a valid month stays as typed.
        const struct {
            int typed;
            int shown;
        } cases[] = {{202413, 202501}, {202400, 202312}, {202406, 202406}, {195400, 195312}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            form->DateSpinEdit->setValue(c.typed);
            EXPECT_EQ(form->DateSpinEdit->value(), c.shown);
        }
    }
    {
        SCOPED_TRACE("empty history");
        UpdateSetup setup("");
        auto form = setup.Open();
        // With no history the label says "none" and the spin edit starts at the previous month,
        // 202402.
        EXPECT_EQ(form->HistDateLabel->text(), "Last date in database: none");
        EXPECT_EQ(form->DateSpinEdit->value(), 202402);
    }
}

TEST(UpdateHistoryWindow, UpdateAddsTheNextMonthFromTheServiceAndThenSaysUpToDate)
{
    UpdateSetup setup(RealHistoryUpTo(2024, 1));
    auto form = setup.Open();
    // The file ends at 202401, so Update fetches 2024-02: one request per series, in kSeries
    // order.
    form->UpdateButtonClick();
    EXPECT_TRUE(setup.boxes.shown.empty());
    ASSERT_EQ(setup.server.requests.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(kSeries[i]);
        const QUrl& request = setup.server.requests[i];
        EXPECT_EQ(request.path(), "/fred/series/observations");
        // The query fixes the vintage at the first day of the current month and asks for a single
        // monthly observation, the end-of-period value of February.
        EXPECT_EQ(request.query(), "api_key=" + kKey + "&series_id=" + kSeries[i] +
                                       "&realtime_start=2024-03-01&realtime_end=2024-03-01"
                                       "&observation_start=2024-02-01&observation_end=2024-02-01"
                                       "&frequency=m&aggregation_method=eop");
    }
    // The stored file equals the fixture through February byte for byte, so the appended row
    // matches the real row's layout and values.
    EXPECT_EQ(ReadFileBytes(setup.History()), RealHistoryUpTo(2024, 2));
    EXPECT_EQ(form->HistDateLabel->text(), "Last date in database: 202402");
    EXPECT_TRUE(form->StatusLabel2->text().isEmpty());
    EXPECT_TRUE(form->UpdateButton->isEnabled());
    EXPECT_TRUE(form->GetYieldCurveButton->isEnabled());

    // The file's last month is now the previous month, so a second click sends nothing (the count
    // stays at 10) and shows one "No new data" box.
    form->UpdateButtonClick();
    ASSERT_EQ(setup.boxes.shown.size(), 1u);
    EXPECT_EQ(setup.boxes.shown[0].text, "Historical data file is already up to date.");
    EXPECT_EQ(setup.boxes.shown[0].caption, "No new data");
    EXPECT_EQ(setup.server.requests.size(), 10u);
    setup.ExpectKeyNeverShown(*form);
}

TEST(UpdateHistoryWindow, AHistoryAheadOfTheClockIsNotExtendedIntoTheFuture)
{
    // The clock says February 2024, the file already holds February.
    UpdateSetup setup(RealHistoryUpTo(2024, 2), QDate(2024, 2, 20));
    // With the clock in February 2024 the previous month is 202401, behind the file's 202402, so
    // nothing is fetched.
    auto form = setup.Open();
    form->UpdateButtonClick();
    EXPECT_EQ(setup.Captions(), std::vector<std::string>{"No new data"});
    EXPECT_TRUE(setup.server.requests.empty());
    EXPECT_EQ(ReadFileBytes(setup.History()), RealHistoryUpTo(2024, 2));
}

// The service's February answer of a series with its value replaced.
QByteArray AnswerWithValue(const QByteArray& value)
{
    // Replaces the exact 12-byte text value="4.64" of the DGS2 fixture; the fixture's 4.64 percent
    // shows in the grid as 0.0464.
    QByteArray answer = FixtureFile(FredFolder(), "DGS2_2024-02_rt2024-03-01.xml");
    const qsizetype at = answer.indexOf("value=\"4.64\"");
    // If the fixture lacks that text the answer is empty, which the check at the top of the
    // failure loop rejects for every answer case.
    if (at < 0) return QByteArray();
    return answer.replace(at, 12, "value=\"" + value + "\"");
}

// The service's February answer of a series padded (inside its document element) to size bytes.
QByteArray PaddedAnswer(qsizetype size)
{
    QByteArray answer = FixtureFile(FredFolder(), "DGS2_2024-02_rt2024-03-01.xml");
    // Spaces are inserted before the closing tag, so the padded answer is still well-formed; a
    // size smaller than the fixture pads by zero bytes.
    const qsizetype end = answer.lastIndexOf("</observations>");
    if (end < 0) return QByteArray();
    return answer.insert(end, QByteArray(std::max<qsizetype>(0, size - answer.size()), ' '));
}

// Every failure to retrieve is told in one box: the button's sentence, then why. Nothing is stored, no later
// series is asked for, and the key is never shown.
TEST(UpdateHistoryWindow, EachFailureIsToldInOneBoxWithItsReason)
{
    // A document cut short, with no closing tag.
    const std::string notXml = "<observations><observation value=\"4.64\"/>";
    auto unreadable = [](const char* series) {
        return std::string("The service's answer for ") + series +
               " in 2024-02 could not be read: it is neither an observation nor an error message of the service.";
    };
    auto noObservation = [](const char* series) {
        return std::string("The service has no observation of ") + series + " for 2024-02.";
    };
    auto refusedRequest = [](const char* series, const std::string& message) {
        return std::string("The service refused the request for ") + series + " in 2024-02: " + message;
    };
    auto refused = [](const char* value) {
        return std::string("The service answered \"") + value +
               "\" for DGS2 in 2024-02: a rate in percent must lie between -100 and 100, so the historical data "
               "file cannot hold it.";
    };
    auto notANumber = [](const char* value) {
        return std::string("The service answered \"") + value +
               "\" for DGS2 in 2024-02: no rate can be read from it (a decimal number such as 4.64 is expected).";
    };
    // The limit is 1 MiB; the padded case is one byte over it, (1 << 20) + 1 bytes.
    const std::string tooLong = "The answer from 127.0.0.1 is longer than 1 MiB, far more than an answer of one month; "
                                "it was not read.";
    // At one byte per tenth of a second, 4096 bytes would need about 410 seconds, far past the
    // 1000 ms deadline that case sets.
    const std::string trickle = "No complete answer from 127.0.0.1 within 1 seconds.";
    // The service's error document for an unknown key, sent with status 400.
    const StandInAnswer unknownKey{StandInAnswer::Kind::Reply, 400,
                                   FixtureFile(FredFolder(), "error_api_key_not_registered_http400.xml")};
    // Answer: the box must hold the exact reason. Connection: only the start is fixed, and the
    // network layer's reason must appear somewhere. Refused: the server is shut down, so no
    // request arrives.
    enum class Failure { Answer, Connection, Refused };
    // Unless a case says otherwise, DGS2 (index 3) fails and the request deadline is 60 seconds.
    const struct {
        const char* name;
        StandInAnswer answer;   // the failing series' answer
        std::string reason;     // what follows the sentence; for a failed connection, a part of the network
                                // layer's reason (any: "")
        Failure failure = Failure::Answer;
        int failingSeries = 3;  // DGS2
        int deadlineMs = 60000;
    } cases[] = {
        // The service's own words: a key it does not know (at the first series, as the service answers every
        // series so), a series it does not have.
        {"key not registered", unknownKey,
         refusedRequest("DGS3MO", "Bad Request.  The value for variable api_key is not registered.  Read "
                                  "https://fred.stlouisfed.org/docs/api/api_key.html for more information."),
         Failure::Answer, 0},
        {"series does not exist",
         {StandInAnswer::Kind::Reply, 400, FixtureFile(FredFolder(), "error_series_does_not_exist_http400.xml")},
         refusedRequest("DGS2", "Bad Request.  The series does not exist.")},
        {"an error message with markup and the key",
         {StandInAnswer::Kind::Reply, 400,
          "<error message=\"&lt;b&gt;Bad&lt;/b&gt; key " + kKey.toUtf8() + "\nagain\"/>"},
         refusedRequest("DGS2", "<b>Bad</b> key (API key) again")},
        // No observation of the month: the service's "." or no observation at all.
        {"missing value", {StandInAnswer::Kind::Reply, 200, FixtureFile(FredFolder(), "missing_value_dot.xml")},
         noObservation("DGS2")},
        {"no observation", {StandInAnswer::Kind::Reply, 200, FixtureFile(FredFolder(), "no_observation_count0.xml")},
         noObservation("DGS2")},
        // Values that are not wholly a decimal number: a number read from their start would be another rate.
        {"decimal comma", {StandInAnswer::Kind::Reply, 200, AnswerWithValue("4,64")}, notANumber("4,64")},
        {"text after the number", {StandInAnswer::Kind::Reply, 200, AnswerWithValue("4.64abc")}, notANumber("4.64abc")},
        {"hexadecimal", {StandInAnswer::Kind::Reply, 200, AnswerWithValue("0x4")}, notANumber("0x4")},
        {"empty value", {StandInAnswer::Kind::Reply, 200, AnswerWithValue("")}, notANumber("")},
        {"below the range of a double", {StandInAnswer::Kind::Reply, 200, AnswerWithValue("1e-400")},
         notANumber("1e-400")},
        // Answers that are not the service's.
        {"a NUL in an attribute's name",
         {StandInAnswer::Kind::Reply, 200, AnswerWithValue(QByteArray("4.64\" x\0y=\"1", 12))}, unreadable("DGS2")},
        {"malformed XML", {StandInAnswer::Kind::Reply, 200, QByteArray::fromStdString(notXml)}, unreadable("DGS2")},
        // Well-formed up to the observation, spoilt later on.
        {"a later malformed element",
         {StandInAnswer::Kind::Reply, 200, AnswerWithValue("4.64\"/><observation a=\"1\" a=\"2")}, unreadable("DGS2")},
        {"a document type after the observation",
         {StandInAnswer::Kind::Reply, 200, AnswerWithValue("4.64\"/><!DOCTYPE observations><x y=\"\"")},
         unreadable("DGS2")},
        // Numbers the history file cannot hold: percent of percent, beyond 100% either way, far beyond.
        {"percent written twice", {StandInAnswer::Kind::Reply, 200, AnswerWithValue("4664")}, refused("4664")},
        {"150%", {StandInAnswer::Kind::Reply, 200, AnswerWithValue("150")}, refused("150")},
        {"-150%", {StandInAnswer::Kind::Reply, 200, AnswerWithValue("-150")}, refused("-150")},
        {"1e300", {StandInAnswer::Kind::Reply, 200, AnswerWithValue("1e300")}, refused("1e300")},
        {"100% after rounding", {StandInAnswer::Kind::Reply, 200, AnswerWithValue("99.99999999")}, refused("99.99999999")},
        // A value is shown without markup, and cut short.
        {"a number with markup after it",
         {StandInAnswer::Kind::Reply, 200, AnswerWithValue("250&lt;b&gt;x&lt;/b&gt;" + QByteArray(60, 'y'))},
         notANumber("250?b?x?/b?yyyyyyyyyyyyyyyyyyyyyyyyyyyyy...")},
        // No answer: the network layer's reason or the limit reached.
        {"an answer without end", {StandInAnswer::Kind::Endless, 200, AnswerWithValue("4.64\"/><x y=\"")}, tooLong,
         Failure::Connection},
        {"an answer over the limit", {StandInAnswer::Kind::Reply, 200, PaddedAnswer((1 << 20) + 1)}, tooLong,
         Failure::Connection},
        {"a byte every tenth of a second", {StandInAnswer::Kind::Trickle, 200, PaddedAnswer(4096)}, trickle,
         Failure::Connection, 3, 1000},
        {"dropped connection", {StandInAnswer::Kind::Drop, 0, {}}, "", Failure::Connection},
        {"no answer within the time-out", {StandInAnswer::Kind::Hang, 0, {}},
         "No answer from 127.0.0.1 within 1.5 seconds.", Failure::Connection},
        {"refused connection", {}, "Connection refused", Failure::Refused, 0},
    };
    // Each case runs once through Update and once through Get; only Update's sentence adds
    // "Database was not updated."
    for (const bool get : {false, true}) {
        const std::string sentence = get ? "An error occurred while retrieving from FRED."
                                         : "An error occurred while retrieving from FRED.  Database was not updated.";
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (get ? " (Get)" : " (Update)"));
            // Guards against an answer case whose body came out empty, for instance because
            // AnswerWithValue did not find its text.
            ASSERT_FALSE(c.answer.body.isEmpty() && c.failure == Failure::Answer);
            UpdateSetup setup(RealHistoryUpTo(2024, 1));
            // Copied, so the responder captures this iteration's values by value.
            const StandInAnswer failure = c.answer;
            const QString failingSeries = kSeries[c.failingSeries];
            setup.responder = [failure, failingSeries](const QUrl& r) {
                return SeriesOf(r) == failingSeries ? failure : FixtureAnswer(FredFolder(), SeriesOf(r));
            };
            // Nothing listens at the address any more.
            if (c.failure == Failure::Refused) setup.server.ShutDown();
            auto form = setup.Open();
            // The 1.5-second transfer time-out is the one the Hang case's message names.
            form->TransferTimeoutMs = 1500;
            form->RequestDeadlineMs = c.deadlineMs;
            // February is past the file's last month, so Get asks the service rather than reading
            // the file.
            form->DateSpinEdit->setValue(202402);
            if (get) form->GetYieldCurveButtonClick();
            else form->UpdateButtonClick();

            ASSERT_EQ(setup.Captions(), std::vector<std::string>{"Error"});
            const std::string& told = setup.boxes.shown[0].text;
            if (c.failure == Failure::Answer) {
                EXPECT_EQ(told, sentence + "\n" + c.reason);
            } else {
                // rfind with position 0 returning 0 means the text starts with the sentence and
                // the fixed request prefix.
                EXPECT_EQ(told.rfind(sentence + "\nThe request to " + form->BaseUrl + " failed: ", 0), 0u) << told;
                EXPECT_NE(told.find(c.reason), std::string::npos) << told;
                EXPECT_NE(told.find("the setting \"FRED base URL\""), std::string::npos) << told;
            }
            // The network layer may try a dropped request again; no later series is ever asked for.
            std::vector<QString> asked = setup.server.SeriesRequested();
            // The series up to and including the failing one: failing index 3 gives DGS3MO,
            // DGS6MO, DGS1 and DGS2; the key case fails at index 0 and asks for DGS3MO only.
            const std::size_t askedFor = c.failure == Failure::Refused ? 0 : c.failingSeries + 1;
            while (asked.size() > askedFor && asked.back() == failingSeries) asked.pop_back();
            // Repeats of the failing series at the end are dropped first, because the network
            // layer may retry it.
            EXPECT_EQ(asked, SeriesPrefix(static_cast<int>(askedFor)));
            // The file is unchanged in every case.
            EXPECT_EQ(ReadFileBytes(setup.History()), RealHistoryUpTo(2024, 1));
            EXPECT_FALSE(form->RequestOk);
            // Get zeroes every rate and clears the grid column; Update keeps the rates read before
            // the failing series (0.0545 and 0.0501 from the February fixtures) and leaves the
            // failing one at 0.
            if (get) {
                EXPECT_EQ(form->Rates, (std::array<double, 10>{}));
                EXPECT_EQ(Column(*form), std::vector<std::string>(10, ""));
            } else {
                EXPECT_EQ(form->HistDateLabel->text(), "Last date in database: 202401");
                if (c.failingSeries == 3) {
                    EXPECT_EQ(form->Rates[0], 0.0545);
                    EXPECT_EQ(form->Rates[2], 0.0501);
                }
                EXPECT_EQ(form->Rates[c.failingSeries], 0.0);
            }
            // Both buttons are enabled again after any failure.
            EXPECT_TRUE(form->UpdateButton->isEnabled());
            EXPECT_TRUE(form->GetYieldCurveButton->isEnabled());
            setup.ExpectKeyNeverShown(*form);
        }
    }
}

TEST(UpdateHistoryWindow, TheNetworkLayersReasonIsKeptWithoutTheKey)
{
    UpdateSetup setup(RealHistoryUpTo(2024, 1));
    auto form = setup.Open();
    // Sets the key so that the error text has something to mask, and fakes an earlier successful
    // reading that the error must reset.
    form->ApiKey = kKey.toStdString();
    form->RequestOk = true;
    form->RequestValue = 0.05;
    form->OnRequestError("Error transferring https://h/fred/series/observations?api_key=" + kKey +
                         "&series_id=DGS1 - server closed the connection");
    // The button tells it, once, after its own sentence.
    EXPECT_TRUE(setup.boxes.shown.empty());
    const std::string& reason = form->FailureReason;
    // The key inside the network layer's URL becomes "(API key)"; the reason is kept in
    // FailureReason, ending in a line break, and no box is shown yet.
    const std::string told = "The request to " + form->BaseUrl +
                             " failed: Error transferring https://h/fred/series/observations?api_key=(API key)"
                             "&series_id=DGS1 - server closed the connection\n";
    EXPECT_EQ(reason.rfind(told, 0), 0u) << reason;
    EXPECT_EQ(reason.find(kKey.toStdString()), std::string::npos);
    // The error resets the success flag and the value read before it.
    EXPECT_FALSE(form->RequestOk);
    EXPECT_EQ(form->RequestValue, 0.0);
}

TEST(UpdateHistoryWindow, AnAnswerIsJudgedByItsBodyWhateverItsStatus)
{
    UpdateSetup setup(RealHistoryUpTo(2024, 1));
    setup.responder = [](const QUrl& r) {
        StandInAnswer answer = FixtureAnswer(FredFolder(), SeriesOf(r));
        // Status 500 with a valid observation body is still accepted and stored.
        answer.status = 500;
        return answer;
    };
    auto form = setup.Open();
    form->UpdateButtonClick();
    EXPECT_TRUE(setup.boxes.shown.empty());
    EXPECT_EQ(ReadFileBytes(setup.History()), RealHistoryUpTo(2024, 2));
}

TEST(UpdateHistoryWindow, AFailedSaveKeepsTheFileAndTheWindowsMonths)
{
    UpdateSetup setup(RealHistoryUpTo(2024, 1));
    auto form = setup.Open();
    SaveFaultInjection fault;
    // Makes the atomic save fail at its write step, after all ten requests have been answered.
    fault.failAt = SaveFaultInjection::Step::Write;
    InstallSaveFaultInjection(fault);
    form->UpdateButtonClick();
    // Cleared at once, so no later save in the process fails.
    ClearSaveFaultInjection();
    EXPECT_EQ(setup.server.requests.size(), 10u);
    EXPECT_EQ(setup.Captions(), std::vector<std::string>{"Error"});
    EXPECT_EQ(ReadFileBytes(setup.History()), RealHistoryUpTo(2024, 1));
    EXPECT_EQ(form->HistDateLabel->text(), "Last date in database: 202401");
    // The window's in-memory curves also stop at 202401, so a failed save adds no month to them
    // either.
    EXPECT_EQ(form->Curves->LastDate(), 202401);
}

TEST(UpdateHistoryWindow, NothingIsSentWithoutAUsableKeyOrAddress)
{
    // A second stand-in on another loopback address, which plain http must not reach either.
    StandInServer other([](const QUrl&) { return StandInAnswer{}; }, QHostAddress("127.0.0.2"));
    ASSERT_TRUE(other.Listening());
    // The key cases each break one trait of kKey; the address cases name the StandInServer's
    // loopback host as localhost, use the other loopback server, or use an ftp scheme.
    const struct {
        const char* name;
        QString key;        // an empty text: no key set
        QString baseUrl;    // an empty text: the stand-in's own address
        const char* named;  // what the message names
    } cases[] = {
        {"no key", "", "", "FRED API key"},
        {"key too short", "0123456789abcdef0123456789abcde", "", "FRED API key"},
        {"key in capitals", "0123456789ABCDEF0123456789ABCDEF", "", "FRED API key"},
        {"key with a blank", "0123456789abcdef0123456789abcde ", "", "FRED API key"},
        {"key that is not hexadecimal", "0123456789abcdef0123456789abcdeg", "", "FRED API key"},
        {"localhost by name", kKey, "localhost", "FRED base URL"},
        {"another loopback address", kKey, "127.0.0.2", "FRED base URL"},
        {"not a web address", kKey, "ftp://127.0.0.1/fred/", "FRED base URL"},
    };
    for (const bool get : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (get ? " (Get)" : " (Update)"));
            UpdateSetup setup(RealHistoryUpTo(2024, 1));
            // An empty text stores an empty key.
            StoreSetting("FRED API key", c.key);
            // The localhost URL keeps the StandInServer's port, so only the host name differs.
            if (c.baseUrl == "localhost")
                StoreSetting("FRED base URL", QStringLiteral("http://localhost:%1/fred/").arg(setup.server.Port()));
            else if (c.baseUrl == "127.0.0.2")
                StoreSetting("FRED base URL", other.BaseUrl());
            else if (!c.baseUrl.isEmpty())
                StoreSetting("FRED base URL", c.baseUrl);
            auto form = setup.Open();
            form->DateSpinEdit->setValue(202402);
            if (get) form->GetYieldCurveButtonClick();
            else form->UpdateButtonClick();
            EXPECT_TRUE(setup.server.requests.empty());
            EXPECT_TRUE(other.requests.empty());
            ASSERT_EQ(setup.Captions(), std::vector<std::string>{"Error"});
            const std::string& text = setup.boxes.shown[0].text;
            EXPECT_NE(text.find(c.named), std::string::npos) << text;
            // The box names the settings file, the place where the key or address is set.
            EXPECT_NE(text.find(QSettings("Kestrane", "Generator").fileName().toStdString()), std::string::npos) << text;
            // A rejected key is not echoed in the box.
            if (!c.key.isEmpty()) {
                EXPECT_EQ(text.find(c.key.toStdString()), std::string::npos) << text;
            }
            EXPECT_EQ(ReadFileBytes(setup.History()), RealHistoryUpTo(2024, 1));

            // Called on its own, a request with the address or key refused sends nothing and is no success,
            // even after a successful one.
            form->RequestOk = true;
            // RequestObservation takes the series, the vintage date and the observation date; with
            // the key or address refused it returns false and clears RequestOk, even after an
            // earlier success.
            EXPECT_FALSE(form->RequestObservation("DGS10", "2024-03-01", "2024-02-01"));
            EXPECT_FALSE(form->RequestOk);
            EXPECT_TRUE(setup.server.requests.empty());
        }
    }
}

TEST(UpdateHistoryWindow, AKeyFromTheEnvironmentWinsAndIsNeverWrittenAnywhere)
{
    UpdateSetup setup(RealHistoryUpTo(2024, 1));
    const QString environmentKey = "fedcba9876543210fedcba9876543210";
    ScopedEnvironment key("FRED_API_KEY", environmentKey.toUtf8());
    // The stored key is invalid, so ten requests can only have used the environment's key.
    StoreSetting("FRED API key", "not a key");
    auto form = setup.Open();
    form->UpdateButtonClick();
    ASSERT_EQ(setup.server.requests.size(), 10u);
    EXPECT_EQ(QUrlQuery(setup.server.requests[0]).queryItemValue("api_key"), environmentKey);
    EXPECT_EQ(ReadFileBytes(setup.History()), RealHistoryUpTo(2024, 2));
    // Closing may write settings, so files are checked only after the window has closed.
    form->close();

    const std::string settingsFile = QSettings("Kestrane", "Generator").fileName().toStdString();
    ASSERT_TRUE(fs::exists(settingsFile));
    // The settings file may be read and written by its owner only.
    EXPECT_EQ(fs::status(settingsFile).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // Every regular file under the settings file's grandparent folder and under the working folder
    // is searched for the environment key.
    for (const std::string& folder : {fs::path(settingsFile).parent_path().parent_path().string(), setup.panel.Folder()})
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            EXPECT_EQ(ReadFileBytes(entry.path().string()).find(environmentKey.toStdString()), std::string::npos)
                << entry.path();
        }
}

TEST(UpdateHistoryWindow, UpdateStartsFromTheFileAsItIsNow)
{
    // The stand-in answers every month with February's rates; the months kept are what is checked here.
    UpdateSetup setup(RealHistoryUpTo(2023, 12));
    auto a = setup.Open();
    auto b = setup.Open();
    a->UpdateButtonClick();
    a->UpdateButtonClick();
    EXPECT_EQ(setup.server.requests.size(), 20u);
    // b was opened while the file ended at 202312, but it reads the file at click time, finds
    // 202402, sends nothing and refreshes its label.
    b->UpdateButtonClick();
    EXPECT_EQ(setup.server.requests.size(), 20u);
    EXPECT_EQ(setup.Captions(), std::vector<std::string>{"No new data"});
    HistoricalCurvesClass saved;
    ASSERT_TRUE(saved.Load(setup.History()));
    EXPECT_EQ(saved.LastDate(), 202402);
    EXPECT_NE(saved.GetCurve(202401), nullptr);
    EXPECT_NE(saved.GetCurve(202402), nullptr);
    EXPECT_EQ(b->HistDateLabel->text(), "Last date in database: 202402");
}

TEST(UpdateHistoryWindow, UpdateRefusesAHistoryItCannotContinue)
{
    std::string damaged = RealHistoryUpTo(2024, 1);
    // Inserts a short row, a year, a month and a single rate, just before the real January 2000
    // row.
    const std::size_t badRow = damaged.find("\r\n2000,1,") + 2;
    damaged.insert(badRow, "2000,1,0.05\r\n");
    // Counts the newlines before the inserted row; adding 1 gives its 1-based line number, which
    // the message must name.
    const std::string badLine = "line " + std::to_string(std::count(damaged.begin(), damaged.begin() + badRow, '\n') + 1);
    const struct {
        const char* name;
        std::string history;
        const char* label;
        std::string named;   // what the message names besides the file
    } cases[] = {
        {"no history file", "", "Last date in database: none", "holds no months"},
        {"a short row", damaged, "Last date in database: 199912", badLine},
    };
    // Neither history can be extended: one has no months, and the damaged one stops before the
    // short row, so its label shows 199912.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateSetup setup(c.history);
        auto form = setup.Open();
        form->UpdateButtonClick();
        // Nothing is sent, and the file is left as it was, or absent.
        EXPECT_TRUE(setup.server.requests.empty());
        ASSERT_EQ(setup.Captions(), std::vector<std::string>{"Error"});
        EXPECT_NE(setup.boxes.shown[0].text.find(setup.History()), std::string::npos);
        EXPECT_NE(setup.boxes.shown[0].text.find(c.named), std::string::npos) << setup.boxes.shown[0].text;
        EXPECT_EQ(form->HistDateLabel->text(), c.label);
        if (c.history.empty()) EXPECT_FALSE(fs::exists(setup.History()));
        else EXPECT_EQ(ReadFileBytes(setup.History()), c.history);
    }
}

TEST(UpdateHistoryWindow, GetShowsTheHistoryOrTheServicesCurve)
{
    UpdateSetup setup(RealHistoryUpTo(2024, 1));
    auto form = setup.Open();
    // 202312 lies inside the history, so Get fills the grid from the file and sends no request.
    form->DateSpinEdit->setValue(202312);
    form->GetYieldCurveButtonClick();
    EXPECT_EQ(Column(*form), (std::vector<std::string>{"0.0540", "0.0526", "0.0479", "0.0423", "0.0401", "0.0384",
                                                        "0.0388", "0.0388", "0.0420", "0.0403"}));
    EXPECT_TRUE(setup.server.requests.empty());

    // 202402 lies past the file's last month, so Get asks the service for all ten series, ending
    // with DGS30.
    form->DateSpinEdit->setValue(202402);
    form->GetYieldCurveButtonClick();
    EXPECT_EQ(Column(*form), Texts(kFebruary2024));
    ASSERT_EQ(setup.server.requests.size(), 10u);
    EXPECT_EQ(SeriesOf(setup.server.requests[9]), "DGS30");
    EXPECT_TRUE(form->StatusLabel->text().isEmpty());
    EXPECT_TRUE(setup.boxes.shown.empty());
    // Get stores nothing.
    EXPECT_EQ(ReadFileBytes(setup.History()), RealHistoryUpTo(2024, 1));
}

TEST(UpdateHistoryWindow, GetFromAnEmptyHistoryAsksTheServiceForAnyMonth)
{
    UpdateSetup setup("");
    auto form = setup.Open();
    // With no history any month is asked of the service; the StandInServer answers with February's
    // rates whatever month is requested.
    form->DateSpinEdit->setValue(199001);
    form->GetYieldCurveButtonClick();
    EXPECT_EQ(Column(*form), Texts(kFebruary2024));
    ASSERT_EQ(setup.server.requests.size(), 10u);
    EXPECT_EQ(QUrlQuery(setup.server.requests[0]).queryItemValue("observation_start"), "1990-01-01");
    // Get never creates the history file.
    EXPECT_FALSE(fs::exists(setup.History()));
}

TEST(UpdateHistoryWindow, GetOfAMonthTheHistoryLacksShowsNoCurve)
{
    // The history has no months from 1987-01 to 1993-09.
    UpdateSetup setup(ReadFileBytes(FixturePath("historical_curves_observed_months_only.csv")));
    auto form = setup.Open();
    form->DateSpinEdit->setValue(202312);
    form->GetYieldCurveButtonClick();
    ASSERT_EQ(Column(*form)[0], "0.0540");
    // 199001 falls in the file's gap, and 195304, the range minimum, is not in the file either;
    // each gives an empty column and a box naming the month, and neither is fetched from the
    // service.
    for (int month : {199001, 195304}) {
        SCOPED_TRACE(month);
        form->DateSpinEdit->setValue(month);
        form->GetYieldCurveButtonClick();
        EXPECT_EQ(Column(*form), std::vector<std::string>(10, ""));
        ASSERT_FALSE(setup.boxes.shown.empty());
        EXPECT_NE(setup.boxes.shown.back().text.find(std::to_string(month)), std::string::npos);
    }
    EXPECT_TRUE(setup.server.requests.empty());
}

TEST(UpdateHistoryWindow, AFailedGetKeepsTheGridAndZeroesTheRates)
{
    UpdateSetup setup(RealHistoryUpTo(2024, 1));
    setup.responder = [](const QUrl& r) {
        // A body of "." alone is not XML, so DGS7's answer cannot be read.
        return SeriesOf(r) == "DGS7" ? StandInAnswer{StandInAnswer::Kind::Reply, 200, "."}
                                     : FixtureAnswer(FredFolder(), SeriesOf(r));
    };
    auto form = setup.Open();
    // The spin edit starts at 202401, so this Get reads the file and fills the grid.
    form->GetYieldCurveButtonClick();   // 202401 from the history
    const std::vector<std::string> shown = Column(*form);
    form->DateSpinEdit->setValue(202402);
    // DGS7 is index 6, so seven requests are made before the failure; the grid keeps 202401's
    // values while every rate is zeroed.
    form->GetYieldCurveButtonClick();
    EXPECT_EQ(Column(*form), shown);
    EXPECT_EQ(form->Rates, (std::array<double, 10>{}));
    EXPECT_EQ(setup.server.requests.size(), 7u);
    ASSERT_EQ(setup.Captions(), std::vector<std::string>{"Error"});
    EXPECT_EQ(setup.boxes.shown[0].text, "An error occurred while retrieving from FRED.\nThe service's answer for DGS7 "
                                         "in 2024-02 could not be read: it is neither an observation nor an error "
                                         "message of the service.");
}

TEST(UpdateHistoryWindow, ClosingIsRefusedWhileACommandRuns)
{
    for (const bool update : {true, false}) {
        SCOPED_TRACE(update ? "Update" : "Get from the history");
        UpdateSetup setup(RealHistoryUpTo(2024, 1));
        auto form = setup.Open();
        setup.panel.Panel().show();
        form->show();
        TForm1* panel = &setup.panel.Panel();
        TUpdateHistoryForm* window = form.get();
        bool buttonsDisabled = false;
        bool guarded = false;
        // Runs while the command is active: it records whether both buttons are disabled and the
        // long-command guard is set, then tries to close both windows.
        auto tryToClose = [&] {
            buttonsDisabled = !window->UpdateButton->isEnabled() && !window->GetYieldCurveButton->isEnabled();
            guarded = LongCommandRunning() && window->CommandRunning();
            window->close();
            panel->close();
        };
        if (update) {
            // Posted when the service is first asked, so that they arrive while the requests run.
            setup.responder = [&](const QUrl& r) {
                // Posted when the first series is requested, so it fires while the command pumps
                // events between requests.
                if (setup.server.requests.size() == 1) QTimer::singleShot(0, window, tryToClose);
                return FixtureAnswer(FredFolder(), SeriesOf(r));
            };
            form->UpdateButtonClick();
        } else {
            // Get from the file makes no request, so the timer is posted beforehand and fires
            // while the command pumps events.
            QTimer::singleShot(0, window, tryToClose);
            form->GetYieldCurveButtonClick();
        }
        EXPECT_TRUE(buttonsDisabled);
        EXPECT_TRUE(guarded);
        // Both close attempts were refused, and the command still finished: February is stored, or
        // the file's 202401 three-month rate is shown.
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(panel->isVisible());
        EXPECT_TRUE(window->UpdateButton->isEnabled());
        EXPECT_FALSE(LongCommandRunning());
        if (update) EXPECT_EQ(ReadFileBytes(setup.History()), RealHistoryUpTo(2024, 2));
        else EXPECT_EQ(Column(*form)[0], "0.0542");
        // Once the command has returned, the window closes.
        window->close();
        // With no command running, the close attempted on the line before succeeds.
        EXPECT_FALSE(window->isVisible());
    }
}

TEST(UpdateHistoryWindow, TheMenuItemOpensTheWindow)
{
    UpdateSetup setup(RealHistoryUpTo(2024, 1));
    ASSERT_TRUE(setup.panel.Panel().Updatehistoricaldata1->isEnabled());
    setup.panel.Panel().Updatehistoricaldata1->trigger();
    // The menu command creates the window as a child of the panel, named UpdateHistoryForm, and
    // sets the global UpdateHistoryForm pointer to it.
    auto* form = setup.panel.Panel().findChild<TUpdateHistoryForm*>("UpdateHistoryForm");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(UpdateHistoryForm, form);
}
