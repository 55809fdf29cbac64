/*
 * Checks how the body of an observations answer is read: ObservationRate turns the value attribute
 * of the document element's first child into a rate, the percent divided by 100, and
 * ReadObservationAnswer tells a value, a missing observation, the service's error message and an
 * unreadable body apart. Both demand that the whole body be well-formed XML, so a flaw anywhere,
 * even after the observation, spoils the answer. The last test runs the same readers over stored
 * answers of the service read from fixture files.
 */
#include "support/TestSupport.h"
#include "ui/services/ObservationAnswer.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// An answer of the service's layout with one observation whose "value" attribute is value.
QByteArray Answer(const std::string& value)
{
    // The value is pasted into the attribute as it stands, so a case's text must be valid inside
    // double quotes; the one observation is the document element's first child, the element
    // ObservationRate reads.
    return QByteArray::fromStdString(
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
        "<observations realtime_start=\"2024-03-01\" count=\"1\">\n"
        "  <observation date=\"2024-02-01\" value=\"" + value + "\"/>\n"
        "</observations>\n");
}

} // namespace

// A rate comes only from a value that is one decimal number from its first character to its last, blanks
// around it aside: a number read from the start of the text would be another number than the one answered
// ("4,64" stored as 4%).
TEST(ObservationAnswer, OnlyAValueThatIsWhollyADecimalNumberGivesARate)
{
    // Each case gives the attribute text and the rate expected, the percent divided by 100, or
    // nullopt where no rate may come; "4." and ".5" are accepted with one side of the point empty,
    // while "." alone is not.
    const struct {
        const char* value;
        std::optional<double> rate;
    } cases[] = {
        {"4.64", 0.0464},         {"5.45", 5.45 / 100},   {"  4.79 ", 4.79 / 100}, {"\t4.79\n", 4.79 / 100},
        {"-0.05", -0.05 / 100},   {"0", 0.0},             {"+1e1", 10.0 / 100},    {"0e-400", 0.0},
        {"1e-300", 1e-300 / 100},  {"1e300", 1e300 / 100},
        {"4,64", std::nullopt},   {"4.64abc", std::nullopt}, {"4.79 percent", std::nullopt},
        {"0x4", std::nullopt},    {"", std::nullopt},        {" ", std::nullopt},     {".", std::nullopt},
        {"4 64", std::nullopt},   {"abc", std::nullopt},     {"nan", std::nullopt},   {"NaN", std::nullopt},
        {"inf", std::nullopt},    {"-infinity", std::nullopt}, {"%", std::nullopt},   {"--1", std::nullopt},
        {"4.", 0.04},             {".5", 0.005},           {"1e", std::nullopt},
        // Beyond the range of a double: read as an infinity, as 0, or as a subnormal short of its digits.
        {"1e999", std::nullopt},  {"-1e400", std::nullopt}, {"1e-400", std::nullopt}, {"-1e-400", std::nullopt},
        {"0.0001e-320", std::nullopt},
    };
    // For the out-of-range cases: 1e999 and -1e400 overflow to an infinity and 1e-400 underflows
    // to 0, so they are refused, while 0e-400, a zero written as such, and 1e-300 and 1e300, which
    // fit a double, are accepted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::optional<double> rate = ObservationRate(Answer(c.value));
        // Presence is compared first and ends the case on a mismatch, so the dereference below
        // never meets an empty optional.
        ASSERT_EQ(rate.has_value(), c.rate.has_value());
        if (c.rate) {
            // The comparison is exact, not within a tolerance, so the rate must be the very double
            // the expected division gives, such as 5.45 / 100.
            EXPECT_EQ(*rate, *c.rate);
        }
        // The bare value text, without the XML around it, must be accepted or refused just as the
        // whole answer was.
        EXPECT_EQ(RateOfObservationValue(c.value).has_value(), c.rate.has_value());
    }
}

TEST(ObservationAnswer, OnlyTheFirstChildOfAWellFormedDocumentCounts)
{
    using namespace std::string_literals;
    // Short element names are used because ObservationRate ignores names: only the first child of
    // the document element is looked at, and a value deeper down or on the document element itself
    // gives nothing.
    const struct {
        const char* name;
        std::string body;
        std::optional<double> rate;
    } cases[] = {
        {"empty body", "", std::nullopt},
        {"not XML", "HTTP 502 Bad Gateway", std::nullopt},
        {"document element without a child", "<observations count=\"0\"></observations>", std::nullopt},
        {"value on the document element only", "<observations value=\"4.79\"/>", std::nullopt},
        {"first child without a value", "<o><observation date=\"x\"/><observation value=\"4.79\"/></o>", std::nullopt},
        {"value of the first child, not the second", "<o><a value=\"1.5\"/><b value=\"4.79\"/></o>", 0.015},
        {"child of another name", "<o><note value=\"2.5\"/></o>", 0.025},
        {"grandchild is not the first child", "<o><a><b value=\"2.5\"/></a></o>", std::nullopt},
        {"cut off after the child", "<o><a value=\"2.5\"/>", std::nullopt},
        {"garbage after the document", "<o><a value=\"2.5\"/></o><p/>", std::nullopt},
        {"mismatched end tag", "<o><a value=\"2.5\"/></x>", std::nullopt},
        {"entity in the value", "<o><a value=\"&#52;.5\"/></o>", 0.045},
        {"document type before the document", "<!DOCTYPE o><o><a value=\"2.5\"/></o>", 0.025},
        // Spoilt after the observation: the whole body counts.
        {"document type inside the document", "<o><a value=\"2.5\"/><!DOCTYPE o></o>", std::nullopt},
        {"document type after the document", "<o><a value=\"2.5\"/></o><!DOCTYPE o>", std::nullopt},
        {"two document types", "<!DOCTYPE o><!DOCTYPE o><o><a value=\"2.5\"/></o>", std::nullopt},
        {"a later element with a repeated attribute", "<o><a value=\"2.5\"/><b c=\"1\" c=\"2\"/></o>", std::nullopt},
        {"a later undeclared entity", "<o><a value=\"2.5\"/><b>&x;</b></o>", std::nullopt},
        {"a later undeclared prefix", "<o><a value=\"2.5\"/><p:b/></o>", std::nullopt},
        {"a later control character", "<o><a value=\"2.5\"/><b>\x01</b></o>", std::nullopt},
        {"bytes that are not UTF-8 later on", "<o><a value=\"2.5\"/><b>\xff\xfe</b></o>", std::nullopt},
        {"trailing text after the document", "<o><a value=\"2.5\"/></o>x", std::nullopt},
        // Characters no document may hold, in names the reader takes as they come.
        {"a NUL inside the value's name", "<o><a va\0lue=\"2.5\"/></o>"s, std::nullopt},
        {"a NUL inside a later attribute's name", "<o><a value=\"2.5\" x\0y=\"1\"/></o>"s, std::nullopt},
        {"a control character in the document element's attribute name", "<o b\x01=\"1\"><a value=\"2.5\"/></o>",
         std::nullopt},
        {"a delete character in an attribute name", "<o><a value=\"2.5\" b\x7f=\"1\"/></o>", std::nullopt},
        {"a non-character in an attribute name", "<o><a value=\"2.5\" b\xef\xbf\xbe=\"1\"/></o>", std::nullopt},
        {"a control character in a namespace prefix", "<o xmlns:p\x01=\"u\"><a value=\"2.5\"/></o>", std::nullopt},
        {"a control character in the document type's name", "<!DOCTYPE o\x01><o><a value=\"2.5\"/></o>", std::nullopt},
        {"a control character in an entity's name", "<!DOCTYPE o [<!ENTITY e\x01 \"x\">]><o><a value=\"2.5\"/></o>",
         std::nullopt},
        {"a control character in an entity's value", "<!DOCTYPE o [<!ENTITY e \"x\x01\">]><o><a value=\"2.5\"/></o>",
         std::nullopt},
        {"a control character in an attribute list", "<!DOCTYPE o [<!ATTLIST a b\x01 CDATA #IMPLIED>]><o><a value=\"2.5\"/></o>",
         std::nullopt},
        {"a control character in a notation", "<!DOCTYPE o [<!NOTATION n\x01 SYSTEM \"x\">]><o><a value=\"2.5\"/></o>",
         std::nullopt},
        {"a control character in a later comment", "<o><a value=\"2.5\"/><!-- \x01 --></o>", std::nullopt},
        {"a control character in a later instruction's data", "<o><a value=\"2.5\"/><?p \x01?></o>", std::nullopt},
        {"a control character in a later instruction's target", "<o><a value=\"2.5\"/></o><?p\x01?>", std::nullopt},
        {"names of other scripts are names", "<o><a value=\"2.5\" \xc3\xa9t\xc3\xa9=\"1\"/></o>", 0.025},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The byte array is built from the string's data and size, not as a C string, so the NULs
        // in the cases written with the s suffix reach the reader instead of ending the body
        // early.
        const std::optional<double> rate = ObservationRate(QByteArray(c.body.data(), static_cast<qsizetype>(c.body.size())));
        // As before, presence decides first; a rate must then match exactly, so the character
        // reference &#52; must read as the digit 4, giving "4.5" and 0.045.
        ASSERT_EQ(rate.has_value(), c.rate.has_value());
        if (c.rate) {
            EXPECT_EQ(*rate, *c.rate);
        }
    }
}

// The three answers the window tells apart, and what it can only call unreadable: a value, whatever its
// text; no observation of the month; the service's own error message.
TEST(ObservationAnswer, TellsAValueANonexistentObservationAndTheServicesError)
{
    using namespace std::string_literals;
    using Kind = ObservationAnswer::Kind;
    // Each case lists the kind and the text the answer carries: the raw value text for Value, the
    // decoded message for ServiceError, and an empty text for the other kinds.
    const struct {
        const char* name;
        std::string body;
        Kind kind;
        std::string text;
    } cases[] = {
        {"a value", "<observations><observation value=\"4.64\"/></observations>", Kind::Value, "4.64"},
        {"a value that is no number", "<observations><observation value=\"4,64\"/></observations>", Kind::Value,
         "4,64"},
        {"a value with blanks around a dot", "<observations><observation value=\" . \"/></observations>", Kind::Value,
         " . "},
        {"the service's dot", "<observations><observation value=\".\"/></observations>", Kind::NoObservation, ""},
        {"the dot under another document element", "<o><a value=\".\"/></o>", Kind::NoObservation, ""},
        {"no observation, count 0", "<observations count=\"0\"></observations>", Kind::NoObservation, ""},
        {"no observation, empty element", "<observations/>", Kind::NoObservation, ""},
        {"a document element of another name without a child", "<html/>", Kind::Unreadable, ""},
        {"an observation without a value", "<observations><observation date=\"2024-02-01\"/></observations>",
         Kind::Unreadable, ""},
        {"an error message", "<error code=\"400\" message=\"Bad Request.  The series does not exist.\"/>",
         Kind::ServiceError, "Bad Request.  The series does not exist."},
        {"an error message with markup in it", "<error message=\"&lt;b&gt;No&lt;/b&gt; &amp; more\"/>",
         Kind::ServiceError, "<b>No</b> & more"},
        {"an empty error message", "<error message=\"\"/>", Kind::ServiceError, ""},
        {"an error with a child holding a value", "<error message=\"m\"><a value=\"4.64\"/></error>",
         Kind::ServiceError, "m"},
        {"an error without a message", "<error code=\"400\"/>", Kind::Unreadable, ""},
        {"a message on an observations document", "<observations message=\"m\"/>", Kind::NoObservation, ""},
        {"a prefixed error element", "<p:error xmlns:p=\"u\" message=\"m\"/>", Kind::Unreadable, ""},
        // The layouts count only in a well-formed body.
        {"an error message spoilt later", "<error message=\"m\"/><x/>", Kind::Unreadable, ""},
        {"no observation cut short", "<observations count=\"0\">", Kind::Unreadable, ""},
        {"a control character in an error message", "<error message=\"a\x01b\"/>", Kind::Unreadable, ""},
        {"a NUL in the error's attribute name", "<error mess\0age=\"m\"/>"s, Kind::Unreadable, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A Value keeps its text whatever it is, even " . "; only a value of exactly one dot is
        // NoObservation, as is an observations element with no child, while an element of another
        // name without a child is Unreadable.
        const ObservationAnswer answer =
            ReadObservationAnswer(QByteArray(c.body.data(), static_cast<qsizetype>(c.body.size())));
        // An error counts only on an unprefixed error element with a message attribute; its child
        // is then ignored, and a message on an observations element does not make it an error.
        EXPECT_EQ(answer.kind, c.kind);
        EXPECT_EQ(answer.text, c.text);
    }
}

TEST(ObservationAnswer, TheServicesOwnAnswers)
{
    using Kind = ObservationAnswer::Kind;
    // Each file names a stored answer of the service under fred_xml, with the kind, text and rate
    // that answer must give.
    const struct {
        const char* file;
        Kind kind;
        std::string text;
        std::optional<double> rate;
    } cases[] = {
        {"DGS3MO_2024-02_rt2024-03-01.xml", Kind::Value, "5.45", 5.45 / 100},
        {"DGS30_2024-02_rt2024-03-01.xml", Kind::Value, "4.38", 4.38 / 100},
        {"missing_value_dot.xml", Kind::NoObservation, "", std::nullopt},
        {"no_observation_count0.xml", Kind::NoObservation, "", std::nullopt},
        {"error_api_key_not_registered_http400.xml", Kind::ServiceError,
         "Bad Request.  The value for variable api_key is not registered.  Read "
         "https://fred.stlouisfed.org/docs/api/api_key.html for more information.",
         std::nullopt},
        {"error_series_does_not_exist_http400.xml", Kind::ServiceError, "Bad Request.  The series does not exist.",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string body = ReadFileBytes(FixturePath(std::string("fred_xml/") + c.file));
        // A fixture that reads as nothing stops the case here, before its empty body is judged as
        // an unreadable answer.
        ASSERT_FALSE(body.empty());
        const ObservationAnswer answer = ReadObservationAnswer(QByteArray::fromStdString(body));
        EXPECT_EQ(answer.kind, c.kind);
        EXPECT_EQ(answer.text, c.text);
        // The rate is read from the same bytes separately: a Value gives the fraction, 5.45
        // becoming 5.45 / 100, and the other kinds give no rate.
        const std::optional<double> rate = ObservationRate(QByteArray::fromStdString(body));
        ASSERT_EQ(rate.has_value(), c.rate.has_value());
        if (c.rate) {
            EXPECT_EQ(*rate, *c.rate);
        }
    }
}
