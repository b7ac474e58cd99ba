/*
 * Reads and writes a key's preferences as one flat JSON object while keeping each member's text.
 * JsonReader walks the text once, recording each top-level member's name and value exactly as
 * written, and decodes only integers that fit in 32 bits. SetPreferenceInteger edits that member
 * list in place, and FormatPreferenceDocument joins the saved texts back together, so strings,
 * fractions and nested values come through a rewrite unchanged. The file functions connect this to
 * disk: a read tells a missing path from one holding no object, and each write goes through
 * WriteFileAtomically.
 */
#include "platform/PreferenceStore.h"

#include "platform/AtomicFile.h"
#include "platform/SpecialFolders.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

namespace pelm::platform {
namespace {

class JsonReader {
public:
    explicit JsonReader(const std::string& text) : m_text(text) {}

    // Only an object is accepted at the top level. Any syntax error, including text after the
    // closing brace (checked by Finish), gives nullopt, never a partial document.
    std::optional<PreferenceDocument> ReadObject()
    {
        PreferenceDocument document;
        SkipSpace();
        if (!Take('{'))
            return std::nullopt;
        SkipSpace();
        if (Take('}'))
            return Finish(document);
        for (;;) {
            PreferenceMember member;
            SkipSpace();
            size_t start = m_pos;
            if (!ReadString(member.name))
                return std::nullopt;
            member.nameText = m_text.substr(start, m_pos - start);
            SkipSpace();
            if (!Take(':'))
                return std::nullopt;
            SkipSpace();
            start = m_pos;
            std::optional<int64_t> number;
            if (!ReadValue(number))
                return std::nullopt;
            member.valueText = m_text.substr(start, m_pos - start);
            // The range INT32_MIN..UINT32_MAX admits both signed and unsigned 32-bit values. An
            // unsigned one is stored by bit pattern, so 4294967295 becomes -1 while valueText
            // stays 4294967295. Anything wider leaves integer empty.
            if (number && *number >= INT32_MIN && *number <= UINT32_MAX)
                member.integer = static_cast<int32_t>(static_cast<uint32_t>(*number));
            document.push_back(std::move(member));
            SkipSpace();
            if (Take('}'))
                return Finish(document);
            if (!Take(','))
                return std::nullopt;
        }
    }

private:
    std::optional<PreferenceDocument> Finish(PreferenceDocument& document)
    {
        SkipSpace();
        if (m_pos != m_text.size())
            return std::nullopt;
        return std::move(document);
    }

    void SkipSpace()
    {
        while (m_pos < m_text.size() &&
               (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n' || m_text[m_pos] == '\r'))
            ++m_pos;
    }

    bool Take(char c)
    {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // Consumes from the opening quote through the closing one and decodes the standard escapes. An
    // unknown escape or text ending before the closing quote fails, and raw control characters are
    // accepted as they stand.
    bool ReadString(std::string& out)
    {
        if (!Take('"'))
            return false;
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size())
                return false;
            char e = m_text[m_pos++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                if (m_pos + 4 > m_text.size())
                    return false;
                unsigned code = 0;
                for (int i = 0; i < 4; ++i) {
                    char h = m_text[m_pos++];
                    code <<= 4;
                    if (h >= '0' && h <= '9') code |= static_cast<unsigned>(h - '0');
                    else if (h >= 'a' && h <= 'f') code |= static_cast<unsigned>(h - 'a' + 10);
                    else if (h >= 'A' && h <= 'F') code |= static_cast<unsigned>(h - 'A' + 10);
                    else return false;
                }
                // Names are 8-bit strings; wider code points are kept as '?'.
                out += code < 256 ? static_cast<char>(code) : '?';
                break;
            }
            default: return false;
            }
        }
        return false;
    }

    // Reads any JSON value; sets number only for an integer.
    bool ReadValue(std::optional<int64_t>& number, int depth = 0)
    {
        // Depth is checked before the end of text, so nesting past depth 64 fails rather than
        // letting the recursion exhaust the stack.
        if (depth > 64 || m_pos >= m_text.size())
            return false;
        char c = m_text[m_pos];
        if (c == '"') {
            std::string ignored;
            return ReadString(ignored);
        }
        // Objects and arrays are only validated, never stored; the caller takes the member's text
        // from the position where the value began.
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++m_pos;
            SkipSpace();
            if (Take(close))
                return true;
            for (;;) {
                SkipSpace();
                if (c == '{') {
                    std::string ignored;
                    if (!ReadString(ignored))
                        return false;
                    SkipSpace();
                    if (!Take(':'))
                        return false;
                    SkipSpace();
                }
                std::optional<int64_t> inner;
                if (!ReadValue(inner, depth + 1))
                    return false;
                SkipSpace();
                if (Take(close))
                    return true;
                if (!Take(','))
                    return false;
            }
        }
        // compare on a tail shorter than the word just compares the shorter text, so a cut-off
        // "tru" fails here and then fails in ReadNumber too.
        for (const char* word : {"true", "false", "null"}) {
            std::string w(word);
            if (m_text.compare(m_pos, w.size(), w) == 0) {
                m_pos += w.size();
                return true;
            }
        }
        return ReadNumber(number);
    }

    // Requires at least one digit after an optional minus. Any following run of '.', 'e', 'E',
    // '+', '-' and digits is swallowed without checking its form and marks the value as valid but
    // not integral, as in 1.5 or 2e3.
    bool ReadNumber(std::optional<int64_t>& number)
    {
        size_t start = m_pos;
        bool integral = true;
        if (m_pos < m_text.size() && m_text[m_pos] == '-')
            ++m_pos;
        size_t digits = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9')
            ++m_pos;
        if (m_pos == digits)
            return false;
        while (m_pos < m_text.size() && std::string_view(".eE+-0123456789").find(m_text[m_pos]) != std::string_view::npos) {
            integral = false;
            ++m_pos;
        }
        // Only digits are counted, not the sign. Twelve digits already pass the 32-bit range, so
        // apart from leading zeros only values too wide to keep skip the stoll call, which also
        // keeps it clear of overflow.
        if (!integral || m_pos - digits > 12)
            return true;  // a valid value, but not a 32-bit integer
        number = std::stoll(m_text.substr(start, m_pos - start));
        return true;
    }

    // A reference: the text must outlive the reader, which ParsePreferenceDocument ensures by
    // using it within one expression.
    const std::string& m_text;
    size_t m_pos = 0;
};

void AppendEscaped(std::string& out, const std::string& text)
{
    out += '"';
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

}  // namespace

std::string PreferenceFilePath(const std::string& keyName)
{
    // Rejects names that would name the folder itself, its parent or another folder, and names
    // holding a NUL, which the C file calls would cut short.
    if (keyName.empty() || keyName == "." || keyName == ".." || keyName.find('/') != std::string::npos ||
        keyName.find('\0') != std::string::npos)
        return {};
    std::string base = SpecialFolder(SpecialFolderKind::UserAppData);
    if (base.empty())
        return {};
    // For example, "Mixer" under /home/u/.config gives /home/u/.config/Mixer.json.
    return base + "/" + keyName + ".json";
}

std::optional<PreferenceDocument> ParsePreferenceDocument(const std::string& text)
{
    return JsonReader(text).ReadObject();
}

PreferenceValues IntegerValues(const PreferenceDocument& document)
{
    PreferenceValues values;
    for (const PreferenceMember& member : document)
        if (member.integer)
            values[member.name] = *member.integer;
    return values;
}

void SetPreferenceInteger(PreferenceDocument& document, const std::string& name, int32_t value)
{
    auto named = [&name](const PreferenceMember& member) { return member.name == name; };
    auto first = std::find_if(document.begin(), document.end(), named);
    if (first == document.end()) {
        PreferenceMember member;
        member.name = name;
        AppendEscaped(member.nameText, name);
        document.push_back(std::move(member));
        // push_back may reallocate, so the iterator is taken again from the new end.
        first = document.end() - 1;
    } else {
        // Removing only after first leaves first in place and valid for the assignment below, and
        // the key holds one value afterwards.
        document.erase(std::remove_if(first + 1, document.end(), named), document.end());
    }
    // The value text is replaced with its decimal form, so a string or object that stood at this
    // name is discarded, while the name's spelling is kept.
    first->valueText = std::to_string(value);
    first->integer = value;
}

std::string FormatPreferenceDocument(const PreferenceDocument& document)
{
    std::string out = "{";
    bool first = true;
    for (const PreferenceMember& member : document) {
        // Each member goes on its own line, indented two spaces: one member a = 1 formats as {,
        // newline, two spaces, "a": 1, newline, }, newline. An empty document formats as {}.
        out += first ? "\n  " : ",\n  ";
        first = false;
        out += member.nameText;
        out += ": ";
        out += member.valueText;
    }
    out += first ? "}\n" : "\n}\n";
    return out;
}

PreferenceFileState ReadPreferenceDocument(const std::string& path, PreferenceDocument& document)
{
    // Cleared first, so the document is empty on every return that read no members.
    document.clear();
    struct stat info {};
    // ENOTDIR counts as missing: a path that runs through something that is not a folder cannot
    // hold the key's file.
    if (stat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? PreferenceFileState::Missing : PreferenceFileState::Unreadable;
    if (!S_ISREG(info.st_mode))
        return PreferenceFileState::Unreadable;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return PreferenceFileState::Unreadable;
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad())
        return PreferenceFileState::Unreadable;
    const std::string content = text.str();
    // An empty file holds nothing to keep.
    if (content.find_first_not_of(" \t\r\n") == std::string::npos)
        return PreferenceFileState::Read;
    auto parsed = ParsePreferenceDocument(content);
    // Unreadable rather than Missing, so a caller knows something is at the path and should not be
    // replaced unseen.
    if (!parsed)
        return PreferenceFileState::Unreadable;
    document = std::move(*parsed);
    return PreferenceFileState::Read;
}

bool WritePreferenceDocument(const std::string& path, const PreferenceDocument& document)
{
    const std::string text = FormatPreferenceDocument(document);
    return WriteFileAtomically(path, text.data(), text.size());
}

std::optional<PreferenceValues> ParsePreferenceText(const std::string& text)
{
    auto document = ParsePreferenceDocument(text);
    if (!document)
        return std::nullopt;
    return IntegerValues(*document);
}

std::optional<PreferenceValues> ReadPreferenceFile(const std::string& path)
{
    PreferenceDocument document;
    // Missing and Unreadable both give nullopt here, so callers cannot tell them apart; a blank
    // file gives an empty map.
    if (ReadPreferenceDocument(path, document) != PreferenceFileState::Read)
        return std::nullopt;
    return IntegerValues(document);
}

std::string FormatPreferenceText(const PreferenceValues& values)
{
    PreferenceDocument document;
    for (const auto& [name, value] : values)
        SetPreferenceInteger(document, name, value);
    return FormatPreferenceDocument(document);
}

bool WritePreferenceFile(const std::string& path, const PreferenceValues& values)
{
    const std::string text = FormatPreferenceText(values);
    return WriteFileAtomically(path, text.data(), text.size());
}

}  // namespace pelm::platform
