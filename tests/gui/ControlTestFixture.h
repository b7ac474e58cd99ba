#pragma once
// The rig of the control tests: a recording listener, fixture strips whose
// frame k is a solid colour encoding k, and a shown layer over the whole
// window of the memory back-end, driven by synthetic mouse events.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "WindowFixture.h"
#include "gui/GuiBitmap.h"
#include "gui/GuiControl.h"
#include "gui/GuiDrawContext.h"

namespace guitest {

inline std::string Value(uint32_t v)
{
    char text[32];
    std::snprintf(text, sizeof text, "value %08x", v);
    return text;
}

// Logs "begin", "value %08x" and "end"; can supply a default value, consume
// the left-button release and act on reports.
class RecordingListener : public GuiControlListener {
public:
    void OnControlValueChanged(GuiControl* control, int32_t value) override
    {
        log.push_back(Value(static_cast<uint32_t>(value)));
        if (onValue)
            onValue(control, value);
    }
    void OnControlBeginEdit(GuiControl*) override { log.push_back("begin"); }
    void OnControlEndEdit(GuiControl*) override { log.push_back("end"); }
    bool GetControlDefaultValue(GuiControl*, int32_t* value) override
    {
        if (!suppliesDefault)
            return false;
        *value = defaultValue;
        return true;
    }
    bool OnControlMouseUp(GuiControl*, int32_t, int32_t, GuiModifiers) override { return consumesRelease; }

    EventLog log;
    bool suppliesDefault = false;
    int32_t defaultValue = 0;
    bool consumesRelease = false;
    // What the owner does with a report (for instance set the control's value).
    std::function<void(GuiControl*, int32_t)> onValue;
};

inline GuiBitmap* Strip(GuiBitmap& bitmap, int32_t width, int32_t height, int32_t frames)
{
    const std::vector<uint8_t> png = FrameStripPng(width, height, frames);
    EXPECT_TRUE(bitmap.LoadPngData(png.data(), png.size()));
    return &bitmap;
}

// A shown layer over the whole window, its controls painted on Update.
class ControlTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        layer = MakeLayer("layer", GuiRect{0, 0, 200, 100});
    }
    void TearDown() override
    {
        Drop(layer);
        WindowTest::TearDown();
    }
    void Place(GuiControl& control)
    {
        control.SetListener(&listener);
        layer->AddControl(&control, false);
        control.Show(true);
        control.Update(true, true);
    }
    // The frame a control shows at a layer point.
    int32_t FrameAt(int32_t x, int32_t y)
    {
        return FrameOfColour(PixelAt(*layer->GetContext()->GetBitmap(), x, y));
    }
    // A mouse event at a client point of the window, with modifier flags.
    void Mouse(pelm::platform::InputKind kind, int32_t x, int32_t y, uint32_t flags = 0) { Click(kind, x, y, flags); }

    std::unique_ptr<RecordingLayer> layer;
    RecordingListener listener;
};

}  // namespace guitest
