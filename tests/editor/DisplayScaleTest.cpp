// The whole editor on a denser display: the art and the text grow together,
// so display scale 2 at view Medium shows the picture of display scale 1 at
// scale 1.0, pixel for pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "PanelRig.h"
#include "gui/EditorScaleTable.h"

namespace halvo::test {
namespace {

class DisplayScale : public PanelRig {
protected:
    void TearDown() override
    {
        env.Set("HALVO_DISPLAY_SCALE", "1");
        GuiRefreshDisplayScale();
        PanelRig::TearDown();
    }
    // The window after a tick at a display scale and, when given, an editor scale.
    void TakeWindow(const char* displayScale, float editorScale, GuiBitmap& shot)
    {
        env.Set("HALVO_DISPLAY_SCALE", displayScale);
        GuiRefreshDisplayScale();
        OpenPanel();
        if (editorScale > 0.0f)
            editor->SetScale(editorScale);
        Tick();
        editor->OnTimer();
        WindowPicture(shot);
        guitest::SaveScreenshot(shot, std::string("display_scale_") + displayScale + ".png");
        host->Dispatch(effEditClose);
        host.reset();
    }
};

TEST_F(DisplayScale, TwiceTheDisplayScaleAtMediumIsTheWindowOfScaleOne)
{
    GuiBitmap atOne, atTwo;
    TakeWindow("1", 1.0f, atOne);
    TakeWindow("2", 0.0f, atTwo);  // view Medium (0.5) x display scale 2
    ASSERT_EQ(atOne.m_iWidth, 2048);
    ASSERT_EQ(atTwo.m_iWidth, atOne.m_iWidth);
    ASSERT_EQ(atTwo.m_iHeight, atOne.m_iHeight);
    size_t differing = 0;
    for (int32_t y = 0; y < atOne.m_iHeight; ++y)
        for (int32_t x = 0; x < atOne.m_iWidth; ++x)
            differing += guitest::PixelAt(atOne, x, y) != guitest::PixelAt(atTwo, x, y);
    EXPECT_EQ(differing, 0u);
}

}  // namespace
}  // namespace halvo::test
