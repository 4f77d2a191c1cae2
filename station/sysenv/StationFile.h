#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The stand-in's readable station file: UTF-8 INI text (see README.md).
// Section and key names match without regard to ASCII case (UTF-8 has no
// ASCII bytes inside multi-byte characters, so folding ASCII is safe); the
// first of duplicated sections or keys wins.

namespace nimla::standin {

class StationFile {
public:
    // The file NIMLA_STATION_FILE names, else station.ini in the system directory.
    static std::string DefaultPath();

    // False when the file cannot be read; the file then reads as empty.
    bool Read(const std::string& path);
    void Parse(std::string_view text);

    // The UTF-8 value, or nullptr when the section or key is absent.
    const std::string* Find(std::string_view section, std::string_view key) const;

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    std::vector<Section> sections_;
};

}  // namespace nimla::standin
