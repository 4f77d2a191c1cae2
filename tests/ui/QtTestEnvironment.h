#pragma once
// Shared by the presentation tests: the application object (created once for
// the whole program), pixel helpers and a temporary working directory.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <string>

namespace nimla::ui::test {

// The widget as it paints itself, on a fresh image pre-filled with fill.
QImage Render(QWidget& widget, QColor fill = QColor(255, 0, 255));

// Bounding box of the pixels of exactly this colour (null when none).
QRect BoundsOf(const QImage& image, QColor colour);

// A fresh temporary directory made the current working directory for the
// object's lifetime.
class ScopedWorkingDirectory {
public:
    ScopedWorkingDirectory();
    ~ScopedWorkingDirectory();
    const std::string& Path() const { return m_path; }
    void WriteFile(const char* name, const std::string& bytes) const;

private:
    std::string m_previous;
    std::string m_path;
};

}  // namespace nimla::ui::test
