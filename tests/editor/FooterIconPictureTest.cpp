// The footer's settings and save icons on the composed picture: the values
// the page shown gives them (1 for settings while the main panel is up, for
// save while the browser is) draw the same pixels as 0, so neither reads as
// "settings open" or "save active".
#include <gtest/gtest.h>

#include "PicturePixels.h"
#include "editor/HalvoEditor.h"
#include "editor/ProgramStripLayer.h"
#include "gui/GuiBitmap.h"
#include "gui/GuiButton.h"
#include "screenshot/EditorSnapshot.h"
#include "support/TestEnvironment.h"

namespace halvo::test {
namespace {

using pelm::synth::ProgramStripLayer;
using snapshot::EditorSnapshot;

class FooterIconPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.UseFoldersInside(env.root / "common", env.root / "documents");
        env.Set("HALVO_DISPLAY_SCALE", "1");
    }
    ScopedEnvironment env;
};

TEST_F(FooterIconPicture, SettingsAndSaveShowTheSamePixelsForBothValues)
{
    EditorSnapshot snapshot;
    ASSERT_TRUE(snapshot.Open());
    ProgramStripLayer* footer = snapshot.Editor()->GetFooterLayer();
    ASSERT_NE(footer, nullptr);
    for (int32_t index : {int32_t{ProgramStripLayer::kSettings}, int32_t{ProgramStripLayer::kSave}}) {
        SCOPED_TRACE(index);
        GuiButton* button = footer->GetButton(index);
        ASSERT_NE(button, nullptr);
        const GuiRect rect = button->GetRect();
        std::vector<uint32_t> shown[2];
        for (int32_t value : {1, 0}) {
            footer->SetButtonValue(index, value, true);
            snapshot.Tick(2);
            ASSERT_EQ(button->GetValue(), value);
            shown[value] = PixelsIn(*snapshot.Composed(), rect);  // the footer lies at the picture's top-left
        }
        EXPECT_EQ(shown[0], shown[1]);
    }
}

}  // namespace
}  // namespace halvo::test
