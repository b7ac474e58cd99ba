#pragma once
// The real plug-in with the module's editor and its real main panel, opened
// offscreen at view scale 0.5 (display scale 1): a panel pixel (x, y) is the
// window pixel (x / 2, y / 2), so the tests click even panel coordinates.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditorRig.h"
#include "editor/MainPanelLayer.h"
#include "editor/MainPanelTables.h"
#include "gui/GuiTestSupport.h"
#include "gui/GuiBitmap.h"
#include "gui/GuiDrawContext.h"
#include "platform/MenuPresenter.h"
#include "platform/Resources.h"

namespace halvo::test {

using pelm::platform::InputKind;
using pelm::synth::halvo::MainPanelLayer;

class PanelRig : public EditorRig {
protected:
    void TearDown() override
    {
        host.reset();
        pelm::platform::ClearResourceOverrides();
        EditorRig::TearDown();
    }

    // Opens the editor of a fresh instance and runs its first tick.
    void OpenPanel(VstEntry entry = &ModuleEditorEntry)
    {
        host = OpenHost(entry);
        editor = dynamic_cast<HalvoEditor*>(Plugin(*host)->getEditor());
        ASSERT_NE(editor, nullptr);
        editor->SetThreaded(false);
        ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
        panel = dynamic_cast<MainPanelLayer*>(editor->GetBackLayer());
        ASSERT_NE(panel, nullptr);
        Tick();
    }
    void Tick() { host->Dispatch(effEditIdle); }
    HalvoPlugin* Synth() { return Plugin(*host); }

    uint64_t Window() const
    {
        const auto windows = backend.Windows();
        return windows.empty() ? 0 : windows.front();
    }
    // A mouse event at a panel point.
    void Mouse(InputKind kind, int32_t x, int32_t y, uint32_t flags = 0)
    {
        backend.InjectMouse(Window(), kind, x / 2, y / 2, flags);
    }
    void Click(int32_t x, int32_t y)
    {
        Mouse(InputKind::LButtonDown, x, y);
        Mouse(InputKind::LButtonUp, x, y);
    }
    static GuiPoint Centre(const GuiControl& control)
    {
        const GuiRect& r = control.GetRect();
        return GuiPoint{(r.left + r.right) / 2 & ~1, (r.top + r.bottom) / 2 & ~1};
    }
    // The panel layer's own picture.
    GuiBitmap& PanelPicture() { return *panel->GetContext()->GetBitmap(); }
    // The composed picture of all layers.
    GuiBitmap& Picture() { return *editor->GetBaseLayer()->GetContext()->GetBitmap(); }
    // What the user sees: the window's picture, opaque; the number of black
    // (undrawn) pixels.
    size_t WindowPicture(GuiBitmap& shot)
    {
        const auto* window = backend.Find(Window());
        if (!window || !shot.Create(window->width, window->height))
            return 0;
        size_t blank = 0;
        for (int32_t y = 0; y < window->height; ++y)
            for (int32_t x = 0; x < window->width; ++x) {
                const uint32_t pixel = window->picture[static_cast<size_t>(y * window->width + x)];
                blank += (pixel & 0xFFFFFFu) == 0;
                guitest::SetPixel(shot, x, y, pixel | 0xFF000000u);
            }
        return blank;
    }
    // The window drawn at scales 0.5 and 1, nearly all of it covered, saved
    // as <stem>50.png and <stem>100.png.
    void SaveViewShots(const std::string& stem)
    {
        for (const float scale : {0.5f, 1.0f}) {
            editor->SetScale(scale);
            editor->OnTimer();
            GuiBitmap shot;
            const size_t blank = WindowPicture(shot);
            EXPECT_LT(blank, static_cast<size_t>(shot.m_iWidth * shot.m_iHeight / 100)) << scale;
            guitest::SaveScreenshot(shot, stem + std::to_string(static_cast<int>(scale * 100)) + ".png");
        }
    }
    // The window at the view sizes 0 and 5, nearly all of it covered, saved
    // as <stem>0.png and <stem>5.png.
    void SaveViewSizeShots(const std::string& stem)
    {
        for (const int32_t size : {0, 5}) {
            editor->SetViewSize(size);
            Tick();
            editor->OnTimer();
            GuiBitmap shot;
            ASSERT_NE(backend.Find(Window()), nullptr);
            const size_t blank = WindowPicture(shot);
            EXPECT_LT(blank, static_cast<size_t>(shot.m_iWidth * shot.m_iHeight / 100)) << size;
            guitest::SaveScreenshot(shot, stem + std::to_string(size) + ".png");
        }
    }
    // The cursor the framework asked for last (-1 none).
    int32_t LastCursor() const
    {
        for (auto it = backend.records.rbegin(); it != backend.records.rend(); ++it)
            if (it->kind == pelm::platform::MemoryWindowBackend::Record::Cursor)
                return it->value;
        return -1;
    }
    // A fixture image in place of a skin element: its "_2x" image.
    static void OverrideSkin(const std::string& name, const std::vector<uint8_t>& png)
    {
        pelm::platform::OverrideResource("PNG", (name + "_2x").c_str(), png);
    }

    std::unique_ptr<MiniHost> host;
    HalvoEditor* editor = nullptr;
    MainPanelLayer* panel = nullptr;
};

// The panel rig with the scripted menu presenter in place of the real menus.
class MenuPanelRig : public PanelRig {
protected:
    void SetUp() override
    {
        PanelRig::SetUp();
        previousPresenter = pelm::platform::SetMenuPresenter(&presenter);
    }
    void TearDown() override
    {
        pelm::platform::SetMenuPresenter(previousPresenter);
        PanelRig::TearDown();
    }

    pelm::platform::MemoryMenuPresenter presenter;
    pelm::platform::MenuPresenter* previousPresenter = nullptr;
};

}  // namespace halvo::test
