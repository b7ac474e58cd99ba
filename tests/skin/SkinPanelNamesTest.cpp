// The generator's check of a panel's printed names, on the places that read
// badly on the main panel before it was laid out again: each must fail the
// build, and the same names placed with their air must pass.

#include "Canvas.h"
#include "Rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace panelnames {

using skingen::NameBox;
using skingen::SectionArea;

// A name's box as the art measures it: its advance, the cap height and a pixel above and below.
NameBox Name(double x, double cy, skingen::Align align, const std::string& text, double squeeze,
             const std::string& owner, double size = 20)
{
    skingen::Canvas probe(4, 4);
    skingen::Font font;
    font.size = size;
    font.squeeze = squeeze;
    const double w = skingen::TextWidth(probe.cr(), font, text);
    const double cap = skingen::CapHeight(probe.cr(), font);
    const double left = align == skingen::Align::Left ? x : (align == skingen::Align::Centre ? x - w / 2 : x - w);
    return {left, cy - cap / 2 - 1, left + w, cy + cap / 2 + 1, text, owner};
}

NameBox Disc(double cx, double cy, double r, const std::string& what, const std::string& key)
{
    NameBox box{cx - r, cy - r, cx + r, cy + r, what, key};
    box.round = true;
    return box;
}

// A socket as the art keeps it: the output ring around the nut, and the wider air names keep from it.
NameBox Jack(double cx, double cy, bool output, const std::string& what, const std::string& key)
{
    NameBox box = Disc(cx, cy, output ? 21 : 19, what, key);
    box.stackAir = skingen::kJackStackAir;
    return box;
}

SectionArea Section(double l, double t, double r, double b, const char* title)
{
    return {{l, t, r, b, title, ""}, t + 32, b};  // the title bar across the top
}

bool Mentions(const std::vector<std::string>& problems, const std::string& words)
{
    for (const std::string& p : problems)
        if (p.find(words) != std::string::npos)
            return true;
    return false;
}

std::string All(const std::vector<std::string>& problems)
{
    std::string text;
    for (const std::string& p : problems)
        text += "\n  " + p;
    return text;
}

using skingen::Align;

TEST(SkinPanelNames, EachFaultOfTheOldMainPanelFailsAndItsMendedPlacePasses)
{
    const SectionArea vco1 = Section(24, 140, 182, 806, "VCO 1");
    const SectionArea mg = Section(768, 140, 918, 806, "MG");
    const SectionArea patch = Section(1180, 140, 2026, 650, "PATCH");
    const NameBox lamp4 = Disc(786, 428, 12, "a lamp", "led 4"), lamp5 = Disc(848, 428, 12, "a lamp", "led 5");
    // Neighbours carry no key: only the control a case names must carry a name.
    // The EG1 jack with the wider output ring it had: a name under it kept 9.7 pixels.
    NameBox eg1 = Disc(1464, 362, 23, "the EG1 jack", "");
    eg1.stackAir = skingen::kJackStackAir;
    const NameBox eg1Rev = Jack(1464, 436, true, "the EG1 REV jack", "jack 11");
    const NameBox vcaCv = Jack(1540, 436, false, "the VCA CV jack", "jack 14");
    const NameBox vco2Cv = Jack(1816, 400, false, "the VCO2 CV jack", "jack 24");
    const NameBox trgIn = Jack(1886, 436, false, "the TRG IN jack", "");
    const NameBox eg2Rev = Jack(1752, 362, true, "the EG2 REV jack", "");
    const NameBox gateLamp = Disc(1049, 419, 12, "a lamp at 1039,409", "led 7");
    const NameBox pwKnob = Disc(107, 404, 43, "the PW knob", "knob 16");
    const NameBox scaleKnob = Disc(107, 548, 44.6, "the scale knob", "select 1");

    struct Case {
        const char* fault;
        std::vector<NameBox> names;
        std::vector<NameBox> controls;
        std::vector<SectionArea> sections;
        const char* problem;  // nullptr: reads clearly
    };
    const Case cases[] = {
        {"NOISE into the VCO 1 border", {Name(157, 208, Align::Centre, "NOISE", 0.75, "select 0")}, {}, {vco1},
         "runs into the side of section VCO 1"},
        {"NOISE held inside", {Name(176, 211, Align::Right, "NOISE", 0.68, "select 0", 21)}, {}, {vco1}, nullptr},
        {"KEY starting outside the MG section",
         {Name(790, 402, Align::Centre, "KEY", 0.9, "led 4")}, {lamp4}, {mg}, "section MG"},
        {"KEY and TEMPO touching",
         {Name(790, 402, Align::Centre, "KEY", 0.9, "led 4"), Name(848, 402, Align::Centre, "TEMPO", 0.9, "led 5")},
         {lamp4, lamp5}, {Section(700, 140, 918, 806, "MG")}, "crowds label \"TEMPO\""},
        {"KEY and TEMPO apart",
         {Name(776, 402, Align::Left, "KEY", 0.9, "led 4", 21), Name(906, 402, Align::Right, "TEMPO", 0.9, "led 5", 21)},
         {lamp4, lamp5}, {mg}, nullptr},
        {"PW against the 16' mark",
         {Name(107, 458, Align::Centre, "PW", 0.85, "knob 16"), Name(85, 476, Align::Centre, "16'", 0.75, "select 1")},
         {pwKnob, scaleKnob}, {vco1}, "crowds label \"16'\""},
        {"PW clear of the 16' mark",
         {Name(107, 458, Align::Centre, "PW", 0.72, "knob 16", 21),
          Name(83, 493, Align::Centre, "16'", 0.68, "select 1", 21)},
         {pwKnob, scaleKnob}, {vco1}, nullptr},
        {"VCO2 CV below its jack, level with TRG IN",
         {Name(1816, 433, Align::Centre, "VCO2 CV", 0.75, "jack 24")}, {vco2Cv, trgIn}, {patch},
         "beside the TRG IN jack"},
        {"VCO2 CV beside its own jack", {Name(1789, 402, Align::Right, "VCO2 CV", 0.7, "jack 24", 21)},
         {vco2Cv, trgIn, eg2Rev}, {patch}, nullptr},
        {"EG1 REV and VCA CV side by side under the EG1 row",
         {Name(1464, 403, Align::Centre, "EG1 REV", 0.75, "jack 11"),
          Name(1540, 403, Align::Centre, "VCA CV", 0.75, "jack 14")},
         {eg1, eg1Rev, vcaCv}, {patch}, "above or below the EG1 jack"},
        {"EG1 REV beside its jack",
         {Name(1435, 436, Align::Right, "EG1 REV", 0.7, "jack 11", 21),
          Name(1540, 403, Align::Centre, "VCA CV", 0.7, "jack 14", 21)},
         {eg1, eg1Rev, vcaCv}, {patch}, nullptr},
        {"an indicator lamp without a name", {}, {gateLamp}, {}, "has no name"},
        {"a name over a control it does not name",
         {Name(1049, 419, Align::Centre, "GATE", 0.9, "led 8")}, {gateLamp}, {}, "overlaps a lamp"},
        {"the lamp named", {Name(1031, 419, Align::Right, "GATE", 0.9, "led 7", 21)}, {gateLamp}, {}, nullptr},
        {"a name shared by a jack and the lamp over it",
         {Name(1962, 583, Align::Centre, "TRIG", 0.7, "jack 34,led 9", 21)},
         {Jack(1962, 616, true, "the TRIG jack", "jack 34"), Disc(1957, 561, 12, "a lamp", "led 9")}, {patch}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const auto problems = skingen::CheckPanelNames(c.names, c.controls, c.sections);
        if (!c.problem)
            EXPECT_TRUE(problems.empty()) << All(problems);
        else
            EXPECT_TRUE(Mentions(problems, c.problem)) << All(problems);
    }
}

}  // namespace panelnames
