/*
 * Loads INI text into a list of sections, each with its key and value pairs, and answers lookups
 * by section and key. Read takes a file in as raw bytes and hands them to Parse, which rebuilds
 * the list from nothing; Find then searches what the last Parse left. Parse stores a section or
 * key name only when no equal one is there yet, so Find can stop at its first match.
 */
#include "station/sysenv/StationFile.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Files.h"

namespace nimla::standin {

namespace {

// Folds only A to Z, byte by byte, so the result does not depend on the locale and other bytes
// must match exactly.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::string_view Unquote(std::string_view s)
{
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

}  // namespace

std::string StationFile::DefaultPath()
{
    // A variable that is set but empty counts as unset.
    const char* setting = std::getenv("NIMLA_STATION_FILE");
    if (setting != nullptr && setting[0] != '\0')
        return setting;
    return platform::JoinPath(platform::SystemDirectory(), "station.ini");
}

bool StationFile::Read(const std::string& path)
{
    // Cleared before the open, so a failed read cannot leave the previous file's values behind.
    sections_.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::string text;
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, n);
    // The error flag has to be taken before fclose, after which the stream may no longer be used.
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    if (!ok)
        return false;
    Parse(text);
    return true;
}

void StationFile::Parse(std::string_view text)
{
    sections_.clear();
    // With the byte order mark left in place, a '[' on the first line would not be the line's
    // first character and that section would be missed.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    Section* current = nullptr;  // keys before the first section belong nowhere
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;

        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // Without a closing bracket the rest of the line is the name: "[Texts" and "[Texts]"
            // both give "Texts".
            const std::string_view name = Trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
            current = nullptr;
            for (Section& s : sections_)
                if (SameName(s.name, name))
                    current = &s;
            if (current == nullptr) {
                // push_back may move the sections, so current is taken afresh from the vector
                // afterwards. A repeated header reaches the existing section instead and adds its
                // new keys there.
                sections_.push_back(Section{std::string(name), {}});
                current = &sections_.back();
            }
            continue;
        }
        const std::size_t equals = line.find('=');
        if (current == nullptr || equals == std::string_view::npos)
            continue;
        const std::string_view key = Trim(line.substr(0, equals));
        // Trimming comes before unquoting, so quotes keep outer blanks: key = " a " stores a with
        // both its blanks.
        const std::string_view value = Unquote(Trim(line.substr(equals + 1)));
        bool seen = false;
        for (const auto& entry : current->entries)
            seen = seen || SameName(entry.first, key);
        if (!seen)
            current->entries.emplace_back(std::string(key), std::string(value));
    }
}

// The pointer refers into this object and dies with it or at the next Read or Parse.
const std::string* StationFile::Find(std::string_view section, std::string_view key) const
{
    for (const Section& s : sections_) {
        if (!SameName(s.name, section))
            continue;
        for (const auto& entry : s.entries)
            if (SameName(entry.first, key))
                return &entry.second;
        return nullptr;
    }
    return nullptr;
}

}  // namespace nimla::standin
