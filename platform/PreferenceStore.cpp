#include "platform/PreferenceStore.h"

#include "platform/AtomicFile.h"
#include "platform/SpecialFolders.h"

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

    std::optional<PreferenceValues> ReadObject()
    {
        PreferenceValues values;
        SkipSpace();
        if (!Take('{'))
            return std::nullopt;
        SkipSpace();
        if (Take('}'))
            return Finish(values);
        for (;;) {
            std::string name;
            SkipSpace();
            if (!ReadString(name))
                return std::nullopt;
            SkipSpace();
            if (!Take(':'))
                return std::nullopt;
            SkipSpace();
            std::optional<int64_t> number;
            if (!ReadValue(number))
                return std::nullopt;
            if (number && *number >= INT32_MIN && *number <= UINT32_MAX)
                values[name] = static_cast<int32_t>(static_cast<uint32_t>(*number));
            SkipSpace();
            if (Take('}'))
                return Finish(values);
            if (!Take(','))
                return std::nullopt;
        }
    }

private:
    std::optional<PreferenceValues> Finish(PreferenceValues& values)
    {
        SkipSpace();
        if (m_pos != m_text.size())
            return std::nullopt;
        return values;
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
        if (depth > 64 || m_pos >= m_text.size())
            return false;
        char c = m_text[m_pos];
        if (c == '"') {
            std::string ignored;
            return ReadString(ignored);
        }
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
        for (const char* word : {"true", "false", "null"}) {
            std::string w(word);
            if (m_text.compare(m_pos, w.size(), w) == 0) {
                m_pos += w.size();
                return true;
            }
        }
        return ReadNumber(number);
    }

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
        if (!integral || m_pos - digits > 12)
            return true;  // a valid value, but not a 32-bit integer
        number = std::stoll(m_text.substr(start, m_pos - start));
        return true;
    }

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
    if (keyName.empty() || keyName == "." || keyName == ".." || keyName.find('/') != std::string::npos ||
        keyName.find('\0') != std::string::npos)
        return {};
    std::string base = SpecialFolder(SpecialFolderKind::UserAppData);
    if (base.empty())
        return {};
    return base + "/" + keyName + ".json";
}

std::optional<PreferenceValues> ParsePreferenceText(const std::string& text)
{
    return JsonReader(text).ReadObject();
}

std::optional<PreferenceValues> ReadPreferenceFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return ParsePreferenceText(text.str());
}

std::string FormatPreferenceText(const PreferenceValues& values)
{
    std::string out = "{";
    bool first = true;
    for (const auto& [name, value] : values) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        AppendEscaped(out, name);
        out += ": ";
        out += std::to_string(value);
    }
    out += first ? "}\n" : "\n}\n";
    return out;
}

bool WritePreferenceFile(const std::string& path, const PreferenceValues& values)
{
    const std::string text = FormatPreferenceText(values);
    return WriteFileAtomically(path, text.data(), text.size());
}

}  // namespace pelm::platform
