#include "gui/BrowserProgramList.h"

#include "gui/GuiDrawContext.h"
#include "library/SoundDatasource.h"
#include "library/SoundTagTable.h"

namespace pelm::synth {

namespace {

constexpr int32_t kColumnGap = 8;

// The text cut so it ends a gap before the column's edge, so a long name never
// runs into the next column; a cut text ends with a mark that shows the cut.
// Measured as it is drawn; the longest prefix that fits with the mark is found
// by halving, one measure per candidate.
std::string Fit(GuiDrawContext* dc, const std::string& text, int32_t width, const char* family, float size)
{
    static const std::string kCutMark = "...";
    const int32_t room = width - kColumnGap;
    const auto fits = [&](const std::string& candidate) {
        return dc->MeasureText(candidate, family, size, true).width <= room;
    };
    if (text.empty() || fits(text))
        return text;
    size_t kept = 0;  // the longest prefix known to fit with the mark
    size_t tooLong = text.size();
    while (tooLong - kept > 1) {
        const size_t middle = kept + (tooLong - kept) / 2;
        if (fits(text.substr(0, middle) + kCutMark))
            kept = middle;
        else
            tooLong = middle;
    }
    while (kept > 0 && text[kept - 1] == ' ')
        --kept;
    if (kept == 0 && !fits(kCutMark))
        return std::string();
    return text.substr(0, kept) + kCutMark;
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
