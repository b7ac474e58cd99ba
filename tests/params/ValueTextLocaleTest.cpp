/*
 * Checks that value texts are written and read with a decimal point whatever process or thread
 * locale is in force. The CommaLocale fixture tries common locale names and keeps the first one
 * whose decimal point really is a comma. If none is found it skips, and TearDown always returns
 * the process to "C". The tests without the fixture switch only the calling thread's numeric
 * locale through newlocale and uselocale. They also pin FormatCText truncation, ParseCDouble and
 * ParseCInt parsing, and the length-bounded EqualsIgnoringCase.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <locale.h>
#include <string>

#include "plugin/GlobalSettingsTables.h"
#include "plugin/PanelScaleText.h"
#include "plugin/SynthParamTable.h"
#include "plugin/ValueText.h"

using namespace pelm::synth;

namespace {

const char* const kCommaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8",
                                     "nl_NL.UTF-8", "ru_RU.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8"};

// A process locale with a decimal comma, as some hosts set; skipped when none is installed.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kCommaLocales) {
            // setlocale returns null for a locale that is not installed. Even a locale that loads
            // is kept only if localeconv reports a comma.
            if (std::setlocale(LC_ALL, name) != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0)
                return;
        }
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }

    static std::string Synth(int index, float value) {
        char text[kSynthParamTextMax + 1];
        FormatSynthParamValue(index, value, kDefaultModControllers, text);
        return text;
    }
};

}  // namespace

TEST_F(CommaLocale, TextsKeepTheDecimalPoint) {
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");  // the locale is really in force

    EXPECT_EQ(Synth(35, 1.0f), "10.00");
    EXPECT_EQ(Synth(7, 1.0f), "+ 5.00");
    EXPECT_EQ(Synth(82, 0.0f), "-48.0");
    // Tempo spans 20 to 400, so 124 / 380 gives 20 + 124 = 144.0.
    EXPECT_EQ(Synth(54, 124.0f / 380.0f), "144.0");

    char text[25];
    FormatGlobalParamValue(0, 0.5f, text, sizeof text);
    EXPECT_STREQ(text, "440.00");
}

TEST_F(CommaLocale, TextsAreReadWithTheDecimalPoint) {
    // Row 1 scales 0..10, so "7.5" reads as 0.75. Row 5 spans -12 to 12, so "-1.5" reads as (-1.5
    // + 12) / 24 = 0.4375.
    EXPECT_FLOAT_EQ(ParamTextToValue(PanelScaleTable, 1, "7.5"), 0.75f);
    EXPECT_FLOAT_EQ(ParamTextToValue(PanelScaleTable, 5, "-1.5"), 0.4375f);
    EXPECT_DOUBLE_EQ(ParseCDouble(" 2.25"), 2.25);
}

TEST(ValueText, ThreadLocaleDoesNotLeakIntoTexts) {
    locale_t comma = static_cast<locale_t>(nullptr);
    for (const char* name : kCommaLocales) {
        comma = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(nullptr));
        if (comma != static_cast<locale_t>(nullptr)) break;
    }
    if (comma == static_cast<locale_t>(nullptr)) GTEST_SKIP() << "no locale with a decimal comma is installed";
    const locale_t previous = uselocale(comma);
    char text[16];
    FormatCText(text, sizeof text, "%5.2f", 3.25);
    const double parsed = ParseCDouble("3.25");
    // Reading back the thread locale while restoring the previous one shows that the calls left
    // comma in force, and proves the tested functions restore whatever thread locale they found.
    const locale_t during = uselocale(previous);
    freelocale(comma);
    EXPECT_STREQ(text, " 3.25");
    EXPECT_EQ(parsed, 3.25);
    EXPECT_EQ(during, comma);  // the caller's thread locale is restored
}

TEST(ValueText, FormatIsBoundedAndTerminated) {
    char text[6];
    std::memset(text, 'x', sizeof text);
    // The return value counts the characters actually kept, 5 for a 6-byte buffer, rather than the
    // length the text would need. A zero size writes nothing and returns 0.
    EXPECT_EQ(FormatCText(text, sizeof text, "%s", "too long for it"), 5);
    EXPECT_STREQ(text, "too l");
    EXPECT_EQ(FormatCText(text, 0, "%d", 1), 0);
}

TEST(ValueText, ParsersFollowTheCLibrary) {
    // Leading spaces and a sign are accepted, and trailing characters are ignored. Text with no
    // digits gives 0, and integers outside the int32 range saturate at its limits.
    EXPECT_EQ(ParseCDouble("  +4.5xyz"), 4.5);
    EXPECT_EQ(ParseCDouble("abc"), 0.0);
    EXPECT_EQ(ParseCInt(" -12"), -12);
    EXPECT_EQ(ParseCInt("+7"), 7);
    EXPECT_EQ(ParseCInt("99999999999"), INT32_MAX);
    EXPECT_EQ(ParseCInt("-99999999999"), INT32_MIN);
    EXPECT_EQ(ParseCInt(""), 0);
}

TEST(ValueText, CaseInsensitiveCompare) {
    EXPECT_TRUE(EqualsIgnoringCase("Saw", "sAW", 16));
    EXPECT_FALSE(EqualsIgnoringCase("Saw", "Sawtooth", 16));
    // Only the first n characters are compared, so with 3, "Sawtooth" equals "Saw".
    EXPECT_TRUE(EqualsIgnoringCase("Sawtooth", "Saw", 3));
}
