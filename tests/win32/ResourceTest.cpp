// The resources the Windows build compiles in, read back the way the window
// will read them: the dialog templates' headers (the font the driver cannot
// see from outside), every icon at the sizes the buttons and the window ask
// for, drawn in its colour, the background bitmap and the string table.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "mainwindow/DialogTemplate.h"
#include "resources/IconTable.h"
#include "resources/StringTable.h"
#include "win32/TemplateStyles.h"

namespace nimla {
namespace {

// Converts through code page 936 by number, so the result does not depend on the code page of the
// machine running the test. The length of -1 converts up to and including the terminator, so a
// text must fit in 255 wide characters with its terminator.
std::wstring Wide(const char* gbk)
{
    wchar_t out[256] = {};
    MultiByteToWideChar(936, 0, gbk, -1, out, 255);
    return out;
}

// The pointer leads into the module's own loaded resource, so callers neither free it nor write to
// it. The size is set only when the resource is found, which is why callers start it at 0 and
// check the pointer first.
const unsigned char* Resource(int id, LPCSTR type, DWORD* size)
{
    HMODULE self = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(self, MAKEINTRESOURCEA(id), type);
    if (found == nullptr)
        return nullptr;
    *size = SizeofResource(self, found);
    return static_cast<const unsigned char*>(LockResource(LoadResource(self, found)));
}

// The extended dialog template's header, as far as the font.
struct DialogHeader {
    DWORD style = 0, exStyle = 0;
    int items = 0, cx = 0, cy = 0, pointSize = 0;
    std::wstring title, face;
};

// The fields have no fixed offsets, because the names and title before them vary in length. The
// lambdas therefore share p by reference, each read moves it on, and the calls below must stay in
// the order of the extended template's layout.
DialogHeader ReadHeader(const unsigned char* p)
{
    auto word = [&p] {
        WORD w;
        std::memcpy(&w, p, 2);
        p += 2;
        return w;
    };
    auto dword = [&] { return static_cast<DWORD>(word() | static_cast<DWORD>(word()) << 16); };
    auto text = [&] {
        std::wstring s;
        for (WORD c = word(); c != 0; c = word())
            s += static_cast<wchar_t>(c);
        return s;
    };
    // The menu and the window class are each stored either as 0xFFFF followed by an ordinal or as
    // a zero-terminated string. When the first word is not 0xFFFF it already belongs to the
    // string, so p goes back two bytes before the text is read. An absent name is a single zero
    // word, which reads as an empty string.
    auto nameOrOrdinal = [&] {
        if (word() == 0xFFFF)
            word();
        else
            p -= 2, text();
    };
    DialogHeader h;
    // Version 1 followed by 0xFFFF marks an extended template; an old-style one starts directly
    // with its style.
    EXPECT_EQ(word(), 1);
    EXPECT_EQ(word(), 0xFFFF);
    // The help ID is passed over unread.
    dword();
    h.exStyle = dword();
    h.style = dword();
    h.items = word();
    // Skips x and y, which the templates are not compared on here.
    word(), word();
    // Sizes are stored as signed 16-bit values, so the cast keeps the sign when widening to int.
    h.cx = static_cast<short>(word());
    h.cy = static_cast<short>(word());
    nameOrOrdinal();
    nameOrOrdinal();
    h.title = text();
    // The font fields are present only when the style includes DS_SETFONT.
    h.pointSize = word();
    // Skips the weight, then italic and character set, which are one byte each and share a word.
    word(), word();
    h.face = text();
    return h;
}

TEST(Win32Resources, DialogHeadersAreTheTemplates)
{
    for (const DialogTemplate* tpl : {&MainWindowTemplate(), &AboutBoxTemplate()}) {
        SCOPED_TRACE(tpl->id);
        DWORD size = 0;
        const unsigned char* bytes = Resource(tpl->id, RT_DIALOG, &size);
        ASSERT_NE(bytes, nullptr);
        const DialogHeader h = ReadHeader(bytes);
        const win32::DialogStyles styles = win32::TemplateDialogStyles(*tpl);
        EXPECT_EQ(h.style, styles.style);
        EXPECT_EQ(h.exStyle, styles.exStyle);
        EXPECT_EQ(h.items, static_cast<int>(tpl->controls.size()));
        EXPECT_EQ(h.cx, tpl->cx);
        EXPECT_EQ(h.cy, tpl->cy);
        EXPECT_EQ(h.pointSize, tpl->pointSize);
        EXPECT_EQ(h.face, Wide(tpl->face));
        EXPECT_EQ(h.title, Wide(tpl->title));
    }
}

// The share of an icon's opaque pixels that are near a colour.
double ShareNear(HICON icon, COLORREF colour)
{
    ICONINFO info{};
    // A failed read gives -1, which no real share can equal, so the comparisons with 0.0 and 0.05
    // fail on it.
    if (!GetIconInfo(icon, &info))
        return -1;
    BITMAP bitmap{};
    GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof header.bmiHeader;
    header.bmiHeader.biWidth = bitmap.bmWidth;
    // A negative height asks for rows from the top down.
    header.bmiHeader.biHeight = -bitmap.bmHeight;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    std::basic_string<DWORD> pixels(static_cast<size_t>(bitmap.bmWidth) * bitmap.bmHeight, 0);
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, info.hbmColor, 0, bitmap.bmHeight, pixels.data(), &header, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    // GetIconInfo makes copies of both bitmaps, and the caller has to delete them.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    int opaque = 0, matching = 0;
    for (DWORD p : pixels) {
        // Faint edge pixels, with alpha below 200, count in neither total.
        if ((p >> 24) < 200)
            continue;
        ++opaque;
        const int b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
        if (std::abs(r - GetRValue(colour)) < 24 && std::abs(g - GetGValue(colour)) < 24 &&
            std::abs(b - GetBValue(colour)) < 24)
            ++matching;
    }
    return opaque == 0 ? 0 : static_cast<double>(matching) / opaque;
}

COLORREF Colour(const char* hex)
{
    // Skips the leading character before the hex digits. With "#123456" v is 0x123456, giving red
    // 0x12, green 0x34 and blue 0x56.
    const unsigned long v = std::strtoul(hex + 1, nullptr, 16);
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// Loaded without LR_SHARED, so each caller must destroy the icon.
HICON LoadIconAt(int id, int size)
{
    return static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0));
}

// Finds the entry with the same picture and the opposite hover flag, or null when the picture has
// one look only.
const resources::IconPicture* OtherLook(const resources::IconPicture& entry)
{
    for (const resources::IconPicture& other : resources::kIconPictures)
        if (std::strcmp(other.picture, entry.picture) == 0 && other.hover != entry.hover)
            return &other;
    return nullptr;
}

TEST(Win32Resources, EveryIconAtEverySizeInItsColour)
{
    for (const resources::IconPicture& entry : resources::kIconPictures) {
        for (int size : {16, 32, 48}) {
            SCOPED_TRACE(testing::Message() << "icon " << entry.id << " at " << size);
            HICON icon = LoadIconAt(entry.id, size);
            ASSERT_NE(icon, nullptr);
            ICONINFO info{};
            ASSERT_TRUE(GetIconInfo(icon, &info));
            BITMAP bitmap{};
            GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
            EXPECT_EQ(bitmap.bmWidth, size);
            EXPECT_EQ(bitmap.bmHeight, size);
            DestroyIcon(icon);
        }
        // A picture's hover icon is the same picture with the normal colour
        // replaced by the hover colour, nothing else.
        SCOPED_TRACE(testing::Message() << "icon " << entry.id);
        const COLORREF own = Colour(entry.hover ? resources::kHoverColour : resources::kNormalColour);
        const COLORREF other = Colour(entry.hover ? resources::kNormalColour : resources::kHoverColour);
        HICON icon = LoadIconAt(entry.id, 48);
        // Exact comparison works here: with no matching pixel the share is exactly 0.
        EXPECT_EQ(ShareNear(icon, other), 0.0);
        if (const resources::IconPicture* sibling = OtherLook(entry)) {
            HICON siblingIcon = LoadIconAt(sibling->id, 48);
            // Without this floor, two icons both lacking their colour would agree at 0 and pass
            // the next check. There, shares of 0.40 and 0.43 pass, while 0.40 and 0.46 do not.
            EXPECT_GT(ShareNear(icon, own), 0.05);
            // Edges of a thin stroke over another colour blend differently
            // in the two colours, and so are counted a little differently.
            EXPECT_NEAR(ShareNear(icon, own), ShareNear(siblingIcon, other), 0.05);
            DestroyIcon(siblingIcon);
        }
        DestroyIcon(icon);
    }
}

TEST(Win32Resources, BackgroundBitmapIs550By345At24Bits)
{
    DWORD size = 0;
    const unsigned char* bytes = Resource(resources::kBackgroundBitmap, RT_BITMAP, &size);
    ASSERT_NE(bytes, nullptr);
    // Must stop the test here, since the copy below reads a whole header.
    ASSERT_GE(size, sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header;
    // A bitmap resource has no file header; it begins directly with the info header.
    std::memcpy(&header, bytes, sizeof header);
    EXPECT_EQ(header.biWidth, 550);
    EXPECT_EQ(header.biHeight, 345);
    EXPECT_EQ(header.biBitCount, 24);
    // Rows are padded to a multiple of 4 bytes: 550 * 3 = 1650 becomes 1652, and 345 rows make
    // 569940 bytes. At 24 bits no palette lies between header and pixels.
    EXPECT_EQ(size, sizeof header + static_cast<DWORD>((550 * 3 + 3) / 4 * 4 * 345));
    HBITMAP loaded = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resources::kBackgroundBitmap));
    EXPECT_NE(loaded, nullptr);
    DeleteObject(loaded);
}

// Each string as the table has it, in GBK through the station's code page and
// whole in Unicode: a character lost or a byte misread by the resource
// compiler shows here.
TEST(Win32Resources, StringTableIsTheTable)
{
    for (const resources::StringResource& entry : resources::kStringResources) {
        wchar_t wide[512] = {};
        const int length = LoadStringW(GetModuleHandleA(nullptr), static_cast<UINT>(entry.id), wide, 512);
        // A missing string returns length 0 and compares as empty, so it fails against any entry
        // that has text.
        EXPECT_EQ(std::wstring(wide, static_cast<size_t>(length > 0 ? length : 0)), Wide(entry.text)) << entry.id;
        // LoadStringA converts to the system's ANSI code page, so its bytes can be compared with
        // the table's GBK only where that page is 936.
        if (GetACP() == 936) {
            char narrow[512] = {};
            LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(entry.id), narrow, sizeof narrow);
            EXPECT_STREQ(narrow, entry.text) << entry.id;
        }
    }
    EXPECT_STRNE(resources::StringResourceText(resources::kAboutMenuString), "");
    char none[8] = "x";
    EXPECT_EQ(LoadStringA(GetModuleHandleA(nullptr), 102, none, sizeof none), 0) << "a string the table lacks";
}

}  // namespace
}  // namespace nimla
