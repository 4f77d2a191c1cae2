#pragma once
// The title strip: a static control that paints itself completely, double
// buffered. Background: a tiled bitmap, or without one a horizontal band
// gradient; over it one line of text, centred and scaled to fill the control,
// optionally over four relief layers.
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>

#include "ui/ShownLook.h"

namespace nimla::ui {

class MyBitmapStatic : public QWidget {
    Q_OBJECT
public:
    explicit MyBitmapStatic(QWidget* parent = nullptr);

    // Uses the bitmap as the background from now on (also when it cannot be
    // loaded: the pattern then paints nothing). A nonzero resetStyle also puts
    // back text colour blue, gradient white -> black, face "幼圆" and relief on.
    // Does not repaint.
    void SetBackgroundBitmap(int resourceId, std::uint8_t resetStyle);
    void SetBackgroundBitmap(const QPixmap& bitmap, std::uint8_t resetStyle);

    // The setters below repaint (with erase); SetText once the event loop
    // turns, when the text then differs from the one the window shows.
    void SetText(const char* gbkText);
    void SetTextColour(std::uint32_t colour);
    void SetRelief(std::uint8_t relief);
    // Gradient from c to c - 1 (as a 32-bit number; 1 when c is 0).
    void SetBackgroundColour(std::uint32_t colour);

    const std::string& Text() const { return m_text; }  // GBK
    std::uint32_t TextColour() const { return m_textColour; }
    std::uint8_t Relief() const { return m_relief; }
    std::uint32_t GradientStart() const { return m_gradientStart; }
    std::uint32_t GradientEnd() const { return m_gradientEnd; }
    bool HasBackgroundBitmap() const { return m_hasBitmap; }
    const std::string& FaceName() const { return m_faceName; }  // GBK

    // The whole picture of a W x H control into painter (what paintEvent copies
    // to the screen).
    void PaintContent(QPainter& painter, int width, int height) const;

    // The bands of presentation::GradientBands, each from y = 0 to height + 1.
    static void DrawGradient(QPainter& painter, int width, int height, std::uint32_t start, std::uint32_t end);

    // Where the fit puts the text: the second font's pixel height and the
    // text's top-left corner (before the relief shift). False when no text
    // font could be made (the control then shows its background only).
    struct TextPlacement {
        int firstHeight = 0;
        int secondHeight = 0;
        int x = 0;
        int y = 0;
    };
    bool PlaceText(int width, int height, TextPlacement& out) const;

    // The text font at the given pixel height (0: the first font's height,
    // from the font the control carries; 20 when that has none).
    QFont TextFont(int pixelHeight = 0) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Everything the picture is made from. A paint whose inputs match the
    // last one's copies the kept picture: the strip repaints whenever a
    // neighbour changes, and fitting the text is most of its cost.
    struct PictureInputs {
        int width = 0;
        int height = 0;
        qreal pixelRatio = 1;
        bool hasBitmap = false;
        qint64 bitmapKey = 0;
        std::uint32_t gradientStart = 0;
        std::uint32_t gradientEnd = 0;
        std::string text;
        std::uint32_t textColour = 0;
        std::uint8_t relief = 0;
        std::string faceName;
        QFont font;
        QPalette palette;
        bool operator==(const PictureInputs&) const = default;
    };
    PictureInputs CurrentInputs() const;
    void DrawText(QPainter& painter, int width, int height) const;

    std::uint32_t m_gradientStart;
    std::uint32_t m_gradientEnd;
    QPixmap m_bitmap;
    bool m_hasBitmap = false;
    std::string m_text;
    std::uint32_t m_textColour;
    std::uint8_t m_relief = 1;
    std::string m_faceName;
    PictureInputs m_pictureInputs;
    QImage m_picture;
    // The launcher sets the strip's text before a component and back after
    // it: with nothing painted between, the strip shows no change.
    ShownLook<std::string> m_shownText;
};

}  // namespace nimla::ui
