/*
 * Splits credit text into lines and works out where they stand as the text scrolls. The line count
 * feeds the period, the period wraps the offset, and the offset places each line. The caller holds
 * the offset between ticks, as nothing is kept here.
 */
#include "presentation/CreditsScroll.h"

#include "platform/Gbk.h"

namespace nimla::presentation {

std::vector<std::string> SplitCreditLines(std::string_view gbkText, char lineDelimiter)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    while (i < gbkText.size() && gbkText[i] != '\0') {
        const auto byte = static_cast<unsigned char>(gbkText[i]);
        // A lead byte whose partner is cut off by the end or a NUL falls through and is handled as
        // a single byte.
        if (platform::IsGbkLeadByte(byte) && i + 1 < gbkText.size() && gbkText[i + 1] != '\0') {
            line.append(gbkText.substr(i, 2));
            i += 2;
            continue;
        }
        if (gbkText[i] == lineDelimiter) {
            lines.push_back(std::move(line));
            // A moved-from string has unspecified contents, so it is emptied before the next line.
            line.clear();
        } else {
            line.push_back(gbkText[i]);
        }
        ++i;
    }
    // Text ending in a delimiter therefore gives a last, empty line.
    lines.push_back(std::move(line));
    return lines;
}

int CreditsPeriod(int clientHeight, int lineHeight, int lineCount) { return clientHeight + lineHeight * lineCount; }

int NextCreditsOffset(int offset, int period)
{
    ++offset;
    return offset >= period ? 0 : offset;
}

int CreditLineTop(int clientHeight, int offset, int lineHeight, int line)
{
    return clientHeight - offset + line * lineHeight;
}

bool CreditLineShows(int top, int lineHeight, int clientHeight) { return top + lineHeight > 0 && top < clientHeight; }

int CreditsFadeBand(int clientHeight) { return clientHeight > 0 ? clientHeight / 8 : 0; }

int CreditsFadeAlpha(int distance, int band)
{
    if (band <= 0 || distance < 0 || distance >= band)
        return 0;
    // With band = 40, distance 10 gives 255 * 30 / 40 = 191.
    return 255 * (band - distance) / band;
}

}  // namespace nimla::presentation
