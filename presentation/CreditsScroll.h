#pragma once
// The scrolling credits' arithmetic: the text's lines, how far the text moves
// before it starts again, where each line is at an offset, and the fade bands.
#include <string>
#include <string_view>
#include <vector>

namespace nimla::presentation {

// The text split at every delimiter byte, GBK lines; a double-byte character
// is stepped over whole, so a delimiter that is also a possible second byte
// never splits one. An empty text is one empty line.
std::vector<std::string> SplitCreditLines(std::string_view gbkText, char lineDelimiter);

// Pixels the text moves before it starts again: client height + text height.
int CreditsPeriod(int clientHeight, int lineHeight, int lineCount);

// The offset after one tick: one pixel up, back to 0 at the period.
int NextCreditsOffset(int offset, int period);

// The top of line i: the first line enters at the bottom edge and everything
// moves up by the offset.
int CreditLineTop(int clientHeight, int offset, int lineHeight, int line);

// Whether a line whose top is at top shows in the client area at all.
bool CreditLineShows(int top, int lineHeight, int clientHeight);

// Height of each of the top and bottom fade bands of the edge gradient: an
// eighth of the client height (none when that is 0).
int CreditsFadeBand(int clientHeight);

}  // namespace nimla::presentation
