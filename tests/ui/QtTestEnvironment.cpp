/*
 * Gives the widget tests their surroundings. A global test environment, registered during static
 * initialisation, creates the one QApplication before the first test and deletes it after the
 * last. The helpers then render a widget to an image and search it for a colour, or move the
 * process into a temporary directory until the guard object is destroyed.
 */
#include "tests/ui/QtTestEnvironment.h"

#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "ui/Fonts.h"

namespace nimla::ui::test {

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps referring to argc and argv for as long as it lives, so they must
        // outlast this function.
        static int argc = 1;
        static char name[] = "ui_tests";
        static char* argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
        QApplication::setApplicationName(QStringLiteral("NimlaCalibManager"));
        InstallFontSubstitutions();
    }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication* m_app = nullptr;
};

[[maybe_unused]] const ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

QImage Render(QWidget& widget, QColor fill)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(fill);
    widget.render(&image);
    return image;
}

QRect BoundsOf(const QImage& image, QColor colour)
{
    // Alpha is forced to opaque on both sides of the comparison, so just red, green and blue
    // decide.
    const QRgb wanted = colour.rgb();
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) | 0xFF000000u) == (wanted | 0xFF000000u))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

ScopedWorkingDirectory::ScopedWorkingDirectory()
{
    m_previous = std::filesystem::current_path().string();
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/nimla-ui-XXXXXX";
    const char* made = mkdtemp(pattern);
    m_path = made != nullptr ? made : "";
    if (!m_path.empty())
        std::filesystem::current_path(m_path);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory()
{
    // The old directory is restored before the temporary one is removed, and the error-code
    // overloads keep the destructor from throwing.
    std::error_code ignored;
    std::filesystem::current_path(m_previous, ignored);
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ignored);
}

void ScopedWorkingDirectory::WriteFile(const char* name, const std::string& bytes) const
{
    const std::string path = m_path + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

}  // namespace nimla::ui::test
