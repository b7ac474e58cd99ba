#include "gui/BrowserProgramList.h"

#include "gui/GuiDrawContext.h"
#include "library/SoundDatasource.h"
#include "library/SoundTagTable.h"

namespace pelm::synth {

namespace {

constexpr int32_t kColumnGap = 8;

// The text cut to the characters that fit the width with a gap after them,
// so a long name never runs into the next column.
std::string Fit(GuiDrawContext* dc, std::string text, int32_t width, const char* family, float size)
{
    while (!text.empty() && dc->MeasureText(text, family, size, false).width > width - kColumnGap)
        text.pop_back();
    return text;
}

}  // namespace

void BrowserProgramList::PaintItemContent(GuiDrawContext* dc, GuiListItem* row, int32_t, int32_t width,
                                           int32_t height)
{
    const uint32_t color = PaintRowBackground(dc, row, width, height);
    const auto* record = static_cast<const SoundInfoRecord*>(row->userData);
    if (!record)
        return;
    // Name, type and information name: half, a quarter and a quarter of the text box.
    const GuiRect box = TextBox(width, height);
    const int32_t c = box.Width() / 2;
    const auto size = static_cast<float>(m_iFontSize);
    const char* family = FontFamily();
    const int32_t typeX = box.left + c;
    const auto infoX = static_cast<int32_t>(static_cast<float>(box.left) + 1.5f * static_cast<float>(c));
    // A record of no sound (id -1, an empty program-change slot) has no type.
    const bool sound = static_cast<int32_t>(record->id) >= 0;
    const struct {
        std::string text;
        int32_t x, width;
    } columns[] = {{record->name, box.left, c},
                   {sound ? GetSoundTagNameById(record->typeId) : std::string(), typeX, infoX - typeX},
                   {record->infoName, infoX, c / 2}};
    for (const auto& column : columns)
        dc->DrawText(column.x, box.top, column.width, box.Height(), Fit(dc, column.text, column.width, family, size),
                     family, size, color, 1);
}

}  // namespace pelm::synth
