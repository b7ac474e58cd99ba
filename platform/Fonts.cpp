#include "platform/Fonts.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <map>
#include <mutex>

namespace pelm::platform {
namespace {

std::once_flag g_fontconfigOnce;
bool g_fontconfigReady = false;

FontFile Match(const char* family)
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
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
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
    const char* wanted = "sans-serif";
    if (strcasecmp(family.c_str(), "Arial") == 0)
        wanted = "DejaVu Sans";
    else if (strcasecmp(family.c_str(), "Consolas") == 0)
        wanted = "DejaVu Sans Mono";

    static std::mutex mutex;
    static std::map<std::string, FontFile> cache;
    std::lock_guard lock(mutex);
    auto found = cache.find(wanted);
    if (found == cache.end())
        found = cache.emplace(wanted, Match(wanted)).first;
    return found->second;
}

float FontPixelSize(float points, float displayScale)
{
    if (!(displayScale > 0.0f))
        displayScale = 1.0f;
    return points * 96.0f / 72.0f / displayScale;
}

}  // namespace pelm::platform
