// Names of the dynamic-modulation sources and controllers, and the controller
// settings of the four controller sources.

#include <gtest/gtest.h>

#include <string>

#include "FxDModFixture.h"
#include "effects/FxDModControllerNames.h"

using namespace pelm::synth;
using namespace halvo::test;

namespace {

// Fills a 32-byte buffer preset to "untouched" and returns it, so a result of "untouched" shows
// that GetDModSourceName wrote nothing for that source.
std::string SourceName(FxUnit& unit, int32_t source) {
    char text[32] = "untouched";
    unit.GetDModSourceName(source, text);
    return text;
}

// Same sentinel buffer as SourceName; length defaults to the buffer size and is passed on to
// GetCcName as the space it may write.
std::string CcName(int32_t controller, int32_t length = 32) {
    char text[32] = "untouched";
    GetCcName(controller, text, length);
    return text;
}

}  // namespace

TEST_F(FxDModTest, SourceNames) {
    const char* expected[] = {"Off",      "Gate 1",   "Gate 1 + Dmp", "Gate 2",     "Gate 2 + Dmp",
                              "Note No.", "Velocity", "After T.",     "Pitch Bend", "CC 1:Modulation",
                              "CC 2:Breath", "CC16",  "CC17"};
    // Sources 0 to 12 each have a fixed name; 13 and -1 lie outside that range and leave the
    // buffer as it was.
    for (int32_t s = 0; s < 13; ++s) EXPECT_EQ(SourceName(*unit, s), expected[s]) << "source " << s;
    EXPECT_EQ(SourceName(*unit, 13), "untouched");
    EXPECT_EQ(SourceName(*unit, -1), "untouched");
}

TEST(FxControllerNames, RowsAndNone) {
    const struct {
        int32_t controller;
        const char* name;
    } cases[] = {
        {0, "CC 0:Bank Select"}, {1, "CC 1:Modulation"},   {3, "CC 3"},        {7, "CC 7:Volume"},
        {10, "CC10:Pan"},        {16, "CC16"},             {64, "CC64:Damper Pedal"},
        {66, "CC66:Sostenuto Pedal"}, {95, "CC95:FX 5 Depth"}, {96, "CC None"}, {127, "CC None"},
        {1000, "CC None"},
    };
    // Controllers 0 to 95 print as "CC" plus a two-character number ("CC 0", "CC10"), with a
    // suffix only for named rows; 96 and above, up to 1000, all give "CC None".
    for (const auto& c : cases) EXPECT_EQ(CcName(c.controller), c.name) << c.controller;
    // A length of 5 leaves room for four characters and the terminator, so "CC 0:Bank Select" is
    // cut to "CC 0".
    EXPECT_EQ(CcName(0, 5), "CC 0");
    EXPECT_EQ(CcName(-1), "untouched");
    EXPECT_EQ(CcName(1, 0), "untouched");
}

TEST_F(FxDModTest, AssigningAHeldControllerFreesTheOtherSource) {
    // Setting 1 takes controller 2 with the bipolar bit 0x80; giving setting 0 the same controller
    // resets setting 1 to 127 ("CC None") while its bipolar bit stays.
    unit->SetGlobalSetting(1, 0x80 | 2, false);
    unit->SetGlobalSetting(0, 2, false);
    EXPECT_EQ(unit->GetGlobalSetting(0), 2);
    EXPECT_EQ(unit->GetGlobalSetting(1), 0x80 | 127);
    EXPECT_EQ(SourceName(*unit, kDModCc1), "CC 2:Breath");
    EXPECT_EQ(SourceName(*unit, kDModCc1 + 1), "CC None");
    // The editor hears the freed setting first.
    ASSERT_GE(editor->settings.size(), 2u);
    EXPECT_EQ(editor->settings[editor->settings.size() - 2], std::make_pair(1, 0x80 | 127));
    EXPECT_EQ(editor->settings.back(), std::make_pair(0, 2));

    // Controller 2 now drives CC1 only.
    Listen(0, kDModCc1);
    Listen(1, kDModCc1 + 1);
    // Controller 2 at 127 drives slot 0 to 1.0, while slot 1, now on "CC None", stays at its 0.5
    // rest.
    Midi(0xB0, 2, 127);
    EXPECT_EQ(Value(0), 1.0f);
    EXPECT_EQ(Value(1), 0.5f);

    // "None" may stand in several settings.
    unit->SetGlobalSetting(2, 127, false);
    // Unlike a real controller, 127 may sit in two settings at once without either being freed.
    unit->SetGlobalSetting(3, 127, false);
    EXPECT_EQ(unit->GetGlobalSetting(2), 127);
    EXPECT_EQ(unit->GetGlobalSetting(3), 127);
}
