/*
 * Checks the helpers behind requests to the FRED observations service: which base URLs may be sent
 * the API key, the exact request URL built from a base, key, series and two months, and how the
 * key is removed from texts and the service's message is cut to one short line. Each test runs a
 * table of cases under SCOPED_TRACE, so a failure names its case.
 */
#include "ui/services/FredService.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

TEST(FredService, OnlyHttpsOrPlainHttpToALoopbackAddressCarriesTheKey)
{
    const struct {
        const char* baseUrl;
        bool usable;
    } cases[] = {
        {"https://api.stlouisfed.org/fred/", true},
        {"https://mirror.example.org:8443/fred/", true},
        {"http://127.0.0.1:8080/fred/", true},
        {"http://[::1]:8080/fred/", true},
        {"http://api.stlouisfed.org/fred/", false},
        {"http://localhost:8080/fred/", false},
        {"http://127.0.0.2:8080/fred/", false},
        {"http://127.0.0.1.example.org/fred/", false},
        {"http://[::2]/fred/", false},
        {"ftp://127.0.0.1/fred/", false},
        {"HTTPS//api.stlouisfed.org/fred/", false},
        {"https:///fred/", false},
        {"https://api.stlouisfed.org/fred/?x=1", false},
        {"api.stlouisfed.org/fred/", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baseUrl);
        // An empty problem means usable; otherwise the text must quote the setting's name and the
        // configuration file path passed in, so the user knows what to change.
        const QString problem = BaseUrlProblem(c.baseUrl, "/home/u/.config/Kestrane/Generator.conf");
        EXPECT_EQ(problem.isEmpty(), c.usable) << problem.toStdString();
        if (!c.usable) {
            EXPECT_TRUE(problem.contains("\"FRED base URL\"")) << problem.toStdString();
            EXPECT_TRUE(problem.contains("/home/u/.config/Kestrane/Generator.conf"));
        }
    }
}

TEST(FredService, RequestHoldsTheEightQueryItemsInOrder)
{
    // Months are given as yyyymm: 202501 becomes 2025-01-01 at both ends of the real-time window,
    // and 199912 becomes 1999-12-01 at both ends of the observation window, so one monthly
    // end-of-period value is asked for.
    const QUrl url = ObservationUrl("https://api.stlouisfed.org/fred/", "0123456789abcdef0123456789abcdef", "DGS10",
                                    FirstDayOfMonth(202501), FirstDayOfMonth(199912));
    EXPECT_EQ(url.toString(), "https://api.stlouisfed.org/fred/series/observations?api_key=0123456789abcdef0123456789abcdef"
                              "&series_id=DGS10&realtime_start=2025-01-01&realtime_end=2025-01-01"
                              "&observation_start=1999-12-01&observation_end=1999-12-01&frequency=m"
                              "&aggregation_method=eop");
}

TEST(FredService, KeyIsRemovedFromShownTexts)
{
    const QString key = "0123456789abcdef0123456789abcdef";
    // Each occurrence of the key becomes the marker (API key); a text without the key comes back
    // unchanged.
    EXPECT_EQ(WithoutApiKey("Error transferring https://h/fred/series/observations?api_key=" + key +
                                "&series_id=DGS1 - server replied: Forbidden",
                            key),
              "Error transferring https://h/fred/series/observations?api_key=(API key)&series_id=DGS1 - server "
              "replied: Forbidden");
    EXPECT_EQ(WithoutApiKey("Connection refused", key), "Connection refused");
}

TEST(FredService, TheServicesMessageIsShownOnOneShortLineWithoutTheKey)
{
    const QString key = "0123456789abcdef0123456789abcdef";
    const QString real = "Bad Request.  The value for variable api_key is not registered.  Read "
                         "https://fred.stlouisfed.org/docs/api/api_key.html for more information.";
    // The first 160 of these 200 characters end in a blank after the 32nd word, so the cut drops
    // that blank and shows 31 words and a space, then the last word and an ellipsis.
    const QString words = QString("word ").repeated(40);   // 200 characters
    const struct {
        const char* name;
        QString message;
        QString shown;
    } cases[] = {
        {"the service's message, whole", real, real},
        {"the key in it", "The value " + key + " for variable api_key is not registered.",
         "The value (API key) for variable api_key is not registered."},
        {"the key in capitals", "api_key=" + key.toUpper(), "api_key=(API key)"},
        // Cut after the key's replacement: cut first, the key's first half would stay.
        {"the key across the cut", QString(140, 'x') + key, QString(140, 'x') + "(API key)"},
        {"line breaks, tabs and control characters", "Bad Request.\r\nThe series\tdoes\x01not exist.\n",
         "Bad Request.  The series does not exist."},
        {"a character that turns the text round", QString("ab") + QChar(0x202E) + "cd", "ab cd"},
        {"blanks around it", "   Bad Request.   ", "Bad Request."},
        {"a long message, cut at a word", words, QString("word ").repeated(31) + "word..."},
        {"one long word, cut within it", QString(300, 'y'), QString(160, 'y') + "..."},
        {"a character outside the basic plane at the cut", QString(159, 'y') + QString::fromUcs4(U"\U0001F600z") +
                                                                QString(10, 'y'),
         QString(159, 'y') + QString::fromUcs4(U"\U0001F600") + "..."},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The emoji case shows that a surrogate pair at the cut is kept whole, so the shown text
        // can run one unit past 160 before the ellipsis.
        const QString shown = ShownServiceMessage(c.message, key);
        EXPECT_EQ(shown, c.shown);
        // In every case no eight-character start of the key, in any letter case, and no line break
        // may reach the user.
        EXPECT_FALSE(shown.contains(key.left(8), Qt::CaseInsensitive));
        EXPECT_FALSE(shown.contains('\n'));
    }
}
