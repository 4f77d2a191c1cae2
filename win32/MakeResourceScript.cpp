// Writes the Windows build's resource script at build time: dialog templates
// 102 and 100 from the same table the Qt window is built from, the icon
// resources and the background bitmap; and the list of icons for the step
// that draws them; the string table. The texts are GBK in the table; the script is UTF-8 with
// its code page said, because a GBK trail byte can be a backslash, which the
// resource compiler would read as an escape.
//
// usage: MakeResourceScript <out.rc> <out-icons.txt> <icon dir> <bitmap file>
#include <cstdio>
#include <string>

#include "mainwindow/DialogTemplate.h"
#include "platform/Gbk.h"
#include "resources/IconTable.h"
#include "resources/StringTable.h"
#include "win32/TemplateStyles.h"

namespace {

using namespace nimla;

std::string Quoted(const char* gbk)
{
    std::string out = "\"";
    for (char c : platform::GbkToUtf8(gbk)) {
        if (c == '"')
            out += "\"\"";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out + "\"";
}

void WriteDialog(std::FILE* rc, const DialogTemplate& dialog)
{
    const win32::DialogStyles styles = win32::TemplateDialogStyles(dialog);
    std::fprintf(rc, "\n%d DIALOGEX 0, 0, %d, %d\n", dialog.id, dialog.cx, dialog.cy);
    std::fprintf(rc, "STYLE 0x%08X\n", styles.style);
    if (styles.exStyle != 0)
        std::fprintf(rc, "EXSTYLE 0x%08X\n", styles.exStyle);
    if (dialog.title[0] != '\0')
        std::fprintf(rc, "CAPTION %s\n", Quoted(dialog.title).c_str());
    std::fprintf(rc, "FONT %d, %s\nBEGIN\n", dialog.pointSize, Quoted(dialog.face).c_str());
    for (const TemplateControl& c : dialog.controls) {
        // An icon static names its picture where others hold a text: the
        // template's one icon is the application's.
        const std::string text = (c.style & kStyleIcon) ? std::to_string(resources::kApplicationIcon) : Quoted(c.text);
        const std::uint32_t style = win32::TemplateControlStyle(c);
        // The compiler adds the visible style to every control unless told
        // otherwise.
        std::fprintf(rc, "    CONTROL %s, %d, \"%s\", 0x%08X%s, %d, %d, %d, %d\n", text.c_str(), c.id, c.windowClass,
                     style, (style & win32::kVisibleStyle) ? "" : " | NOT 0x10000000", c.x, c.y, c.cx, c.cy);
    }
    std::fprintf(rc, "END\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <out.rc> <out-icons.txt> <icon dir> <bitmap file>\n", argv[0]);
        return 2;
    }
    std::FILE* rc = std::fopen(argv[1], "wb");
    std::FILE* icons = std::fopen(argv[2], "wb");
    if (rc == nullptr || icons == nullptr)
        return 1;
    std::fprintf(rc, "// Made at build time from the dialog template table and the icon table.\n");
    std::fprintf(rc, "#pragma code_page(65001)\n");
    WriteDialog(rc, MainWindowTemplate());
    WriteDialog(rc, AboutBoxTemplate());
    std::fprintf(rc, "\n");
    std::fprintf(icons, "colours %s %s\n", resources::kNormalColour, resources::kHoverColour);
    for (const resources::IconPicture& icon : resources::kIconPictures) {
        std::fprintf(rc, "%d ICON \"%s/%d.ico\"\n", icon.id, argv[3], icon.id);
        std::fprintf(icons, "%d %s %s\n", icon.id, icon.picture, icon.hover ? "hover" : "normal");
    }
    std::fprintf(rc, "%d BITMAP \"%s\"\n", resources::kBackgroundBitmap, argv[4]);
    std::fprintf(rc, "\nSTRINGTABLE\nBEGIN\n");
    for (const resources::StringResource& s : resources::kStringResources)
        std::fprintf(rc, "    %d, %s\n", s.id, Quoted(s.text).c_str());
    std::fprintf(rc, "END\n");
    const bool written = !std::ferror(rc) && !std::ferror(icons);
    const bool closed = std::fclose(rc) == 0 && std::fclose(icons) == 0;
    return written && closed ? 0 : 1;
}
