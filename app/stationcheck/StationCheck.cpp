/*
 * Runs the station check as a command line tool: it splits the arguments into the check's own
 * options and those of the start being tried, converts the latter to GBK, gathers the facts and
 * prints one report. Parsing fills a CheckArguments, whose start list feeds GbkArguments and then
 * GatherStationFacts. The report goes to standard output, complaints about arguments go to
 * standard error, and the problem count decides the exit status.
 */
#include "app/stationcheck/StationCheck.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLineText.h"
#include "app/stationcheck/StationFacts.h"
#include "app/stationcheck/StationReport.h"
#include "app/stationcheck/TerminalLocale.h"
#include "platform/Locale.h"

namespace nimla::stationcheck {

namespace {

struct CheckArguments {
    bool json = false;
    std::vector<const char*> start;  // position 0 is the program
};

// Needs argc of at least 2, which the caller's IsStationCheckCommand test establishes first.
// "--check-station --json -- --b 0" gives json and the start {program, "--b", "0"}; without the
// lone "--", "--b" is refused as an unknown option, and so is a second "--json".
bool ParseCheckArguments(int argc, const char* const* argv, CheckArguments& out)
{
    out.start.push_back(argv[0] != nullptr ? argv[0] : "NimlaCalibManager");
    int i = 2;
    for (; i < argc && argv[i] != nullptr && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
        if (std::strcmp(argv[i], "--json") != 0 || out.json)
            return false;
        out.json = true;
    }
    for (; i < argc && argv[i] != nullptr; ++i)
        out.start.push_back(argv[i]);
    return true;
}

void Write(const std::string& bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

bool IsStationCheckCommand(int argc, const char* const* argv)
{
    return argc >= 2 && argv != nullptr && argv[1] != nullptr && std::strcmp(argv[1], kCheckStationSwitch) == 0;
}

int RunStationCheck(int argc, const char* const* argv)
{
    CheckArguments arguments;
    if (!IsStationCheckCommand(argc, argv) || !ParseCheckArguments(argc, argv, arguments)) {
        // argc may be 0 or argv null here, because the command test fails for those too.
        const std::string program = ExecutableBaseName(argc > 0 && argv != nullptr ? argv[0] : nullptr);
        std::fprintf(stderr, "usage: %s --check-station [--json] [--] [<border> <left> <top> <width> <height> "
                             "[<rights> [<name> [<tag>]]]]\n",
                     program.c_str());
        return 2;
    }
    // The start's arguments reach the rules as the window would get them,
    // read in the encoding the locale names.
    std::vector<std::string> gbkArguments;
    int bad = 0;
    if (!GbkArguments(static_cast<int>(arguments.start.size()), arguments.start.data(),
                      ArgumentEncodingOf(platform::ProcessCodeSet()), gbkArguments, &bad)) {
        const std::string program = ExecutableBaseName(argc > 0 && argv != nullptr ? argv[0] : nullptr);
        std::fprintf(stderr, "%s: argument %d is not valid UTF-8, the encoding of this locale; not started\n",
                     program.c_str(), bad);
        return 2;
    }
    auto facts = std::make_unique<StationFacts>();
    GatherStationFacts(gbkArguments, *facts);
    // The JSON is UTF-8 under any locale, so only the text report passes through ForTerminal.
    if (arguments.json) {
        Write(StationReportJson(*facts));
    } else {
        const TerminalLocale locale = TerminalLocaleFromEnvironment();
        Write(ForTerminal(locale, StationReportText(*facts, locale.chinese)));
    }
    return facts->problems == 0 ? 0 : 1;
}

}  // namespace nimla::stationcheck
