/*
 * Parses the text manifest line by line into palette entries, contrast pairs and elements, then
 * answers questions about element strips and colours. Each line is split into words, and its first
 * word picks the row kind. Any failure inside a line is rethrown with that line's number, so the
 * first bad line stops the whole parse.
 */
#include "Manifest.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace skingen {
namespace {

// Splits on spaces and tabs. A '#' ends the line only at the start of a word, so a#b stays one
// word. A quoted word may hold spaces but ends at its closing quote, so "a b"c yields a b and c.
std::vector<std::string> SplitRow(const std::string& line)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size() || line[i] == '#')
            break;
        std::string word;
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                throw std::runtime_error("unclosed quote");
            word = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                word += line[i++];
        }
        out.push_back(word);
    }
    return out;
}

// Base 0 reads 0x as hex and a leading 0 as octal, so 010 gives 8. Trailing text such as 12px is
// rejected because `used` must cover the whole word.
int ToInt(const std::string& text)
{
    size_t used = 0;
    int value = std::stoi(text, &used, 0);
    if (used != text.size())
        throw std::runtime_error("not a number: " + text);
    return value;
}

Layout ToLayout(const std::string& text)
{
    static const std::map<std::string, Layout> names {
        {"one", Layout::One},           {"stack", Layout::Stack},       {"row", Layout::Row},       {"button", Layout::Button},
        {"glyphs", Layout::Glyphs},     {"keyboard", Layout::Keyboard}, {"arrows", Layout::Arrows}};
    auto found = names.find(text);
    if (found == names.end())
        throw std::runtime_error("unknown layout " + text);
    return found->second;
}

// "2x" maps to Skin and "1x" maps to Plain.
Resolution ToResolution(const std::string& text)
{
    if (text == "both")
        return Resolution::Both;
    if (text == "2x")
        return Resolution::Skin;
    if (text == "1x")
        return Resolution::Plain;
    if (text == "omitted")
        return Resolution::Omitted;
    throw std::runtime_error("unknown resolution " + text);
}

}  // namespace

const char* LayoutName(Layout layout)
{
    switch (layout) {
    case Layout::One: return "one";
    case Layout::Stack: return "stack";
    case Layout::Row: return "row";
    case Layout::Button: return "button";
    case Layout::Glyphs: return "glyphs";
    case Layout::Keyboard: return "keyboard";
    case Layout::Arrows: return "arrows";
    }
    // Reached only for a value outside the enumerators, since every case returns.
    return "?";
}

int Element::Images() const
{
    switch (layout) {
    case Layout::One: return 1;
    case Layout::Stack:
    case Layout::Row: return frames;
    // A button strip holds two cells per frame, while glyph, keyboard and arrow strips have fixed
    // counts that ignore `frames`.
    case Layout::Button: return 2 * frames;
    case Layout::Glyphs: return 128;
    case Layout::Keyboard: return 8;
    case Layout::Arrows: return 4;
    }
    return 1;
}

// A Row strip lays its cells side by side: 4 frames of width 30 give a strip 120 wide and one cell
// high. Stack gives width 30 and 4 × height.
int Element::StripWidth() const { return layout == Layout::Row ? width * Images() : width; }

int Element::StripHeight() const { return layout == Layout::Row ? height : height * Images(); }

std::string Element::Param(const std::string& key, const std::string& fallback) const
{
    auto found = params.find(key);
    return found == params.end() ? fallback : found->second;
}

double Element::Number(const std::string& key, double fallback) const
{
    auto found = params.find(key);
    return found == params.end() ? fallback : std::stod(found->second);
}

// Linear search that returns the first match; ParseManifest refuses duplicate names, so there is
// at most one.
const Element* Manifest::Find(const std::string& name) const
{
    for (const Element& element : elements)
        if (element.name == name)
            return &element;
    return nullptr;
}

uint32_t Manifest::Colour(const std::string& name) const
{
    auto found = palette.find(name);
    if (found != palette.end())
        return found->second;
    // Palette names are tried first, so a palette entry wins over a literal of the same spelling.
    // Otherwise stoul reads the 0x literal in base 16, prefix included.
    if (name.rfind("0x", 0) == 0)
        return static_cast<uint32_t>(std::stoul(name, nullptr, 16));
    throw std::runtime_error("unknown colour " + name);
}

Manifest ParseManifest(const std::string& text)
{
    Manifest manifest;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        try {
            std::vector<std::string> row = SplitRow(line);
            if (row.empty())
                continue;
            const std::string& kind = row[0];
            if (kind == "palette") {
                if (row.size() != 3)
                    throw std::runtime_error("palette rows are: palette <name> <0xAARRGGBB>");
                manifest.palette[row[1]] = static_cast<uint32_t>(std::stoul(row[2], nullptr, 16));
            } else if (kind == "pair") {
                if (row.size() != 3)
                    throw std::runtime_error("pair rows are: pair <text colour> <surface colour>");
                manifest.pairs.emplace_back(row[1], row[2]);
            } else if (kind == "element") {
                if (row.size() < 9)
                    throw std::runtime_error("element rows need name, res, width, height, frames, layout, style, source");
                Element element;
                element.line = number;
                element.name = row[1];
                element.res = ToResolution(row[2]);
                // An omitted element still needs all nine words, but its size, frames and layout
                // columns are not read and keep 0, 0, 1 and One.
                if (element.res != Resolution::Omitted) {
                    element.width = ToInt(row[3]);
                    element.height = ToInt(row[4]);
                    element.frames = ToInt(row[5]);
                    element.layout = ToLayout(row[6]);
                }
                element.style = row[7];
                element.source = row[8];
                for (size_t i = 9; i < row.size(); ++i) {
                    // The split is at the first '=', so values may contain '='. A repeated key
                    // keeps its last value.
                    size_t eq = row[i].find('=');
                    if (eq == std::string::npos)
                        throw std::runtime_error("expected key=value, got " + row[i]);
                    element.params[row[i].substr(0, eq)] = row[i].substr(eq + 1);
                }
                // Names must be unique across the manifest; the second occurrence fails with its
                // own line number.
                if (manifest.Find(element.name))
                    throw std::runtime_error("element " + element.name + " listed twice");
                manifest.elements.push_back(std::move(element));
            } else {
                throw std::runtime_error("unknown row kind " + kind);
            }
        } catch (const std::exception& error) {
            // Every exception from the row, stoi and stoul ones included, gets the prefix. The
            // count includes blank and comment lines, so it matches the file's lines.
            throw std::runtime_error("line " + std::to_string(number) + ": " + error.what());
        }
    }
    return manifest;
}

Manifest LoadManifest(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    // The whole file is read into one string before parsing begins.
    std::stringstream text;
    text << file.rdbuf();
    return ParseManifest(text.str());
}

}  // namespace skingen
