/*
 * Draws the about page and closes it on a click. DrawAll dims the whole layer, centres the skin
 * picture and writes the plug-in's name and version near the picture's bottom edge; both
 * left-button handlers ask the editor to drop the page.
 */
#include "editor/AboutLayer.h"

#include <cstdio>

#include "editor/SynthEditorBase.h"
#include "gui/GuiBitmap.h"
#include "gui/GuiDrawContext.h"
#include "plugin/SynthPluginBase.h"

namespace pelm::synth {

bool AboutLayer::OnLButtonDown(GuiMouse*, int32_t, int32_t, GuiModifiers)
{
    // Returning true swallows the click even without an editor, so nothing beneath reacts.
    if (m_pEditor)
        m_pEditor->SetAboutWanted(false);
    return true;
}

bool AboutLayer::OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    // The second click of a double click closes the page the same way as a single click.
    return OnLButtonDown(mouse, x, y, flags);
}

std::string AboutLayer::VersionLine(const char* name, int32_t version)
{
    const auto v = static_cast<uint32_t>(version);
    char number[48];
    // The top three bytes give the three numbers and the low byte is ignored: 0x01020300 gives
    // "1.2.3". A negative version is read as its unsigned bit pattern.
    std::snprintf(number, sizeof number, "%u.%u.%u", v >> 24, (v >> 16) & 255u, (v >> 8) & 255u);
    return std::string(name ? name : "") + " Version " + number;
}

void AboutLayer::DrawAll()
{
    GuiDrawContext* dc = GetContext();
    if (!dc)
        return;
    const int32_t width = GetWidth(), height = GetHeight();
    dc->ClearRect(0, 0, width, height);
    dc->SetFillColor(kDimColor);
    const GuiRect all{0, 0, width, height};
    dc->FillRect(&all);
    GuiBitmap* image = GetSharedSkin(kAboutBackSkin);
    // Without a usable picture only the dim layer shows, with no version line.
    if (!image || image->m_iWidth <= 0 || image->m_iHeight <= 0)
        return;
    // For example, a layer 800 high and a picture 600 high give top 100.
    const int32_t top = (height - image->m_iHeight) / 2;
    dc->PutBitmap((width - image->m_iWidth) / 2, top, image->m_iWidth, image->m_iHeight, image, 0, 0);
    // Zeroed, so the name stays empty when there is no plug-in.
    char name[128] = {};
    if (m_pPlugin)
        m_pPlugin->getEffectName(name);
    const std::string line = VersionLine(name, m_pPlugin ? m_pPlugin->getVendorVersion() : 0);
    dc->DrawTextAt(static_cast<float>(kVersionX), static_cast<float>(top + image->m_iHeight - kVersionAboveBottom),
                   line, "Arial", kVersionSize, 0xFFFFFFFFu);
}

}  // namespace pelm::synth
