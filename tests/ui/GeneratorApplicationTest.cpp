/*
 * Checks two start-up guarantees. First, an exception escaping an event handler, whether a
 * std::exception or any other thrown value, ends up as exactly one error message box while
 * sendEvent still returns. Second, after PinNumberLocale, numbers print and parse with a point
 * even when the C and Qt locales are German.
 */
#include "UiTestSupport.h"
#include "data/NumberText.h"
#include "ui/GeneratorApplication.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QObject>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

// An object whose event handler throws what it is given.
class Thrower : public QObject {
public:
    explicit Thrower(std::function<void()> toThrow) : toThrow(std::move(toThrow)) {}
    bool event(QEvent* e) override
    {
        // Only User events throw, so any other event sent to the object passes straight to
        // QObject.
        if (e->type() == QEvent::User) toThrow();
        return QObject::event(e);
    }
    std::function<void()> toThrow;
};

} // namespace

TEST(GeneratorApplication, AnExceptionLeavingAHandlerIsShownAndTheProgramGoesOn)
{
    // A thrown value that is not a std::exception carries no text, so its box is expected to be
    // empty.
    const struct {
        std::function<void()> toThrow;
        const char* shown;
    } cases[] = {
        {[] { throw std::runtime_error("Matrix is singular"); }, "Matrix is singular"},
        {[] { throw 42; }, ""},
    };
    for (const auto& c : cases) {
        ScriptedMessageBoxes boxes;
        Thrower thrower(c.toThrow);
        QEvent event(QEvent::User);
        // sendEvent is expected to come back with false once the thrown value has been caught and
        // shown.
        EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &event));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, c.shown);
        EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Error);
    }
}

TEST(GeneratorApplication, NumbersKeepTheirPointUnderAUserLocaleWithADecimalComma)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The pointer setlocale returns may be overwritten by the next call, so it is copied before
    // the locale changes.
    const std::string restore = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    char before[32];
    std::snprintf(before, sizeof before, "%.1f", 0.5);
    // A de_DE locale that still printed a point would let the checks below pass without proving
    // anything.
    ASSERT_STREQ(before, "0,5") << "the locale does not use a decimal comma";
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    PinNumberLocale();
    char after[32];
    std::snprintf(after, sizeof after, "%.1f", 0.5);
    EXPECT_STREQ(after, "0.5");
    EXPECT_EQ(std::strtod("0.25", nullptr), 0.25);
    EXPECT_EQ(QLocale().decimalPoint(), ".");
    EXPECT_EQ(FormatFixed(0.0425, 4), "0.0425");
    // Restoring and pinning again leaves later tests with the locale they started with.
    std::setlocale(LC_ALL, restore.c_str());
    PinNumberLocale();
}
