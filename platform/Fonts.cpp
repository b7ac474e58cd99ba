#include "platform/Fonts.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <map>
#include <mutex>

namespace pelm::platform {
namespace {

std::once_flag g_fontconfigOnce;
bool g_fontconfigReady = false;

// The file fontconfig offers for family; with exact, nothing unless the
// offered face is of that very family (fontconfig always offers something).
FontFile Match(const char* family, bool exact = false)
{
    FontFile result;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    if (!pattern)
        return result;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult status = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &status);
    if (match) {
        FcChar8* file = nullptr;
        FcChar8* offered = nullptr;
        int index = 0;
        const bool wanted = !exact || (FcPatternGetString(match, FC_FAMILY, 0, &offered) == FcResultMatch &&
                                       offered && strcasecmp(reinterpret_cast<const char*>(offered), family) == 0);
        if (wanted && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            result.path = reinterpret_cast<const char*>(file);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
                result.index = index;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return result;
}

}  // namespace

FontFile ResolveFontFamily(const std::string& family)
{
    std::call_once(g_fontconfigOnce, [] { g_fontconfigReady = FcInit() == FcTrue; });
    if (!g_fontconfigReady)
        return FontFile{};
    // Arial's own metrics come from Liberation Sans (the editor's fixed-width
    // fields are sized for them); DejaVu Sans, wider, only where it is missing.
    const bool arial = strcasecmp(family.c_str(), "Arial") == 0;
    const char* wanted = "sans-serif";
    if (arial)
        wanted = "DejaVu Sans";
    else if (strcasecmp(family.c_str(), "Consolas") == 0)
        wanted = "DejaVu Sans Mono";

    static std::mutex mutex;
    static std::map<std::string, FontFile> cache;
    std::lock_guard lock(mutex);
    const std::string key = arial ? "Arial" : wanted;
    auto found = cache.find(key);
    if (found == cache.end()) {
        FontFile file = arial ? Match("Liberation Sans", true) : FontFile{};
        if (file.path.empty())
            file = Match(wanted);
        found = cache.emplace(key, file).first;
    }
    return found->second;
}

float FontPixelSize(float points)
{
    return points * 96.0f / 72.0f;
}

}  // namespace pelm::platform
