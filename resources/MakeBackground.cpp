// Draws the background bitmap 159 at build time: 550 x 345 pixels, 24 bits per
// pixel, written as an uncompressed bottom-up BMP. A calm light gradient with
// a faint diagonal weave, so dialog texts stay readable over it. The window
// tiles it, so every part of the picture is periodic in the bitmap's own size:
// the last row runs on into the first and the last column into the first,
// with no seam where one tile meets the next.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 550;
constexpr int kHeight = 345;

void Put16(std::vector<unsigned char>& out, std::uint32_t v)
{
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

void Put32(std::vector<unsigned char>& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

unsigned char Clamp(int v) { return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.bmp>\n", argv[0]);
        return 2;
    }
    const int rowBytes = (kWidth * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes * kHeight);
    std::vector<unsigned char> out;
    out.reserve(54 + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + pixelBytes);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);  // BITMAPINFOHEADER
    Put32(out, kWidth);
    Put32(out, kHeight);
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, pixelBytes);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);

    // The weave's two families of lines: phase x * 22 / W + y * 14 / H (and
    // the other with minus), whole numbers of periods across the bitmap both
    // ways, a line where the phase's fraction is under one column's step.
    // 25 pixels apart in x, 24.6 in y: nearly square diagonals.
    constexpr long long kAcross = 22;
    constexpr long long kDown = 14;
    constexpr long long kPeriod = static_cast<long long>(kWidth) * kHeight;
    const double pi = std::acos(-1.0);
    for (int row = kHeight - 1; row >= 0; --row) {
        // Pale steel blue at the top and bottom edges (so at every seam),
        // light grey-blue halfway down; a cosine, so the rows meet smoothly.
        const double t = (1.0 - std::cos(2.0 * pi * row / kHeight)) / 2.0;
        const int r0 = static_cast<int>(std::lround(214 + (232 - 214) * t));
        const int g0 = static_cast<int>(std::lround(226 + (236 - 226) * t));
        const int b0 = static_cast<int>(std::lround(242 + (240 - 242) * t));
        for (int x = 0; x < kWidth; ++x) {
            const long long a = x * kAcross * kHeight;
            const long long d = row * kDown * kWidth;
            const long long rising = (a + d) % kPeriod;
            const long long falling = ((a - d) % kPeriod + kPeriod) % kPeriod;
            int shade = 0;
            if (rising < kAcross * kHeight || falling < kAcross * kHeight)
                shade = -10;
            if (x % 110 == 0 || row % 115 == 0)
                shade -= 4;
            out.push_back(Clamp(b0 + shade));
            out.push_back(Clamp(g0 + shade));
            out.push_back(Clamp(r0 + shade));
        }
        for (int pad = kWidth * 3; pad < rowBytes; ++pad)
            out.push_back(0);
    }

    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr)
        return 1;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && written ? 0 : 1;
}
