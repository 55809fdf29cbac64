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
    return QByteArray::fromStdString(
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
        "<observations realtime_start=\"2024-03-01\" count=\"1\">\n"
        "  <observation date=\"2024-02-01\" value=\"" + value + "\"/>\n"
        "</observations>\n");
}

} // namespace

TEST(ObservationAnswer, ValueIsReadInTheCLocaleAndTurnedFromPercentIntoAFraction)
{
    const struct {
        const char* value;
        double rate;
    } cases[] = {
        {"4.79", 4.79 / 100},  {"5.45", 5.45 / 100},     {"  4.79", 4.79 / 100}, {"4.79 percent", 4.79 / 100},
        {"-0.05", -0.05 / 100}, {"0", 0.0},              {"4,79", 4.0 / 100},    {"+1e1", 10.0 / 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::optional<double> rate = ObservationRate(Answer(c.value));
        ASSERT_TRUE(rate.has_value());
        EXPECT_EQ(*rate, c.rate);
    }
}

TEST(ObservationAnswer, ValuesThatAreNotAFiniteNumberFail)
{
    for (const char* value : {".", "", " ", "abc", "nan", "NaN", "inf", "-infinity", "1e999", "%", "--1"}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(ObservationRate(Answer(value)).has_value());
    }
}

TEST(ObservationAnswer, OnlyTheFirstChildOfAWellFormedDocumentCounts)
{
    const struct {
        const char* name;
        const char* body;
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<double> rate = ObservationRate(QByteArray(c.body));
        ASSERT_EQ(rate.has_value(), c.rate.has_value());
        if (c.rate) {
            EXPECT_EQ(*rate, *c.rate);
        }
    }
}

TEST(ObservationAnswer, TheServicesOwnAnswers)
{
    const struct {
        const char* file;
        std::optional<double> rate;
    } cases[] = {
        {"DGS3MO_2024-02_rt2024-03-01.xml", 5.45 / 100},
        {"DGS30_2024-02_rt2024-03-01.xml", 4.38 / 100},
        {"missing_value_dot.xml", std::nullopt},
        {"no_observation_count0.xml", std::nullopt},
        {"error_api_key_not_registered_http400.xml", std::nullopt},
        {"error_series_does_not_exist_http400.xml", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string body = ReadFileBytes(FixturePath(std::string("fred_xml/") + c.file));
        ASSERT_FALSE(body.empty());
        const std::optional<double> rate = ObservationRate(QByteArray::fromStdString(body));
        ASSERT_EQ(rate.has_value(), c.rate.has_value());
        if (c.rate) {
            EXPECT_EQ(*rate, *c.rate);
        }
    }
}
