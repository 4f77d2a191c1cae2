#pragma once
// The scrolling credits' arithmetic: the text's lines, how far the text moves
// before it starts again, where each line is at an offset, and the fade bands.
#include <string>
#include <string_view>
#include <vector>

namespace nimla::presentation {

// The credits' own timer in the station's window (the main window's is 1).
inline constexpr int kCreditsTimerIdentifier = 150;
// Milliseconds per one-pixel step of the slow, middle and fast speeds.
inline constexpr int kCreditsSlowInterval = 80;
inline constexpr int kCreditsMiddleInterval = 40;
inline constexpr int kCreditsFastInterval = 15;
// Gradient modes: 0 none; 4 the background colour fades in at the top and
// bottom edges (lines appear and vanish softly); other values draw none.
inline constexpr int kCreditsGradientNone = 0;
inline constexpr int kCreditsGradientEdges = 4;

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

// How much of the background colour covers a row `distance` rows inside the
// top or bottom edge: 255 at the edge, falling evenly to 0 at the band's end.
int CreditsFadeAlpha(int distance, int band);

}  // namespace nimla::presentation
