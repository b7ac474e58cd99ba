/*
 * Tests resource lookup by type together with either a case-insensitive name or a numeric id.
 * Overrides can replace or add named entries until ClearResourceOverrides removes them.
 */
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <string>

using namespace pelm::platform;

namespace {
std::string Text(const ResourceEntry* entry)
{
    // Views an entry's bytes as text using its size, since the data carries no terminating null.
    return std::string(reinterpret_cast<const char*>(entry->data), entry->size);
}
}  // namespace

TEST(Resources, EmbeddedTableIsFoundByNameWithoutRegardToCase)
{
    const ResourceEntry* entry = FindResource("png", "KNOB_BIG");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Text(entry), "hello resource");
    // Mixed case in both type and name finds the very same entry pointer.
    EXPECT_EQ(FindResource("PNG", "Knob_Big"), entry);
    EXPECT_EQ(FindResource("PNG", "Knob_Big_2X"), nullptr);
    EXPECT_EQ(FindResource("AFxB", "Knob_Big"), nullptr);
}

TEST(Resources, NumericIdsAreSeparateFromNames)
{
    const ResourceEntry* entry = FindResource("AFxP", 7);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->size, 4u);
    EXPECT_EQ(entry->data[3], 3);
    EXPECT_EQ(FindResource("AFxB", 7), nullptr);
    EXPECT_EQ(FindResource("AFxP", 8), nullptr);
    // A name spelled "7" does not match the numeric id 7.
    EXPECT_EQ(FindResource("AFxP", "7"), nullptr);
}

TEST(Resources, OverridesReplaceByNameUntilCleared)
{
    OverrideResource("PNG", "knob_big", {'x', 'y'});
    const ResourceEntry* entry = FindResource("PNG", "KNOB_BIG");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Text(entry), "xy");
    // An empty override is still found, so an empty entry differs from a missing one.
    OverrideResource("PNG", "EXTRA", {});
    EXPECT_NE(FindResource("png", "extra"), nullptr);
    // Clearing brings back the embedded bytes and removes names that only overrides had added.
    ClearResourceOverrides();
    EXPECT_EQ(Text(FindResource("PNG", "KNOB_BIG")), "hello resource");
    EXPECT_EQ(FindResource("PNG", "EXTRA"), nullptr);
}
