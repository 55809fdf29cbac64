/*
 * Checks that Utf8Prefix cuts text to at most maxBytes of UTF-8 without splitting a character; for
 * example, two euro signs (six bytes) with a limit of 5 keep only the first (three bytes).
 */
#include "ui/services/Utf8Text.h"

#include <gtest/gtest.h>

TEST(Utf8Prefix, KeepsWholeCharactersWithinTheLimit)
{
    // "é" is two bytes, "€" three.
    const struct {
        const char* text;
        std::size_t maxBytes;
        const char* expected;
    } cases[] = {
        {"short", 255, "short"},
        {"abc", 3, "abc"},
        {"abcd", 3, "abc"},
        {"a\xC3\xA9", 2, "a"},
        {"a\xC3\xA9", 3, "a\xC3\xA9"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},
        {"\xE2\x82\xAC", 2, ""},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utf8Prefix(QString::fromUtf8(c.text), c.maxBytes), c.expected);
    }
}
