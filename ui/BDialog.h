#pragma once
// The skinned dialog base: the dialog colour first, then a background bitmap
// tiled (mode 0), centred (mode 1) or stretched (mode 2) over the client area;
// and the thin border of a window without caption.
#include <QDialog>
#include <QImage>
#include <QPixmap>

#include "presentation/BackgroundPlacement.h"

namespace nimla::ui {

class BDialog : public QDialog {
    Q_OBJECT
public:
    enum BackgroundMode {
        Tile = presentation::BackgroundTile,
        Centre = presentation::BackgroundCentre,
        Stretch = presentation::BackgroundStretch,
    };

    // templateId names the dialog template the derived window builds (the main
    // window uses 102); the base only keeps it.
    explicit BDialog(int templateId, QWidget* parent = nullptr);
    ~BDialog() override;

    int TemplateId() const { return m_templateId; }

    // Stores 0, 1 or 2; any other value leaves the mode as it was.
    void SetBackgroundMode(int mode);
    int BackgroundMode() const { return m_mode; }

    // 0 when the bitmap was loaded, 1 when it cannot be (the window then keeps
    // the plain dialog background; a bitmap loaded before is dropped).
    int SetBackgroundBitmap(int resourceId);
    int SetBackgroundBitmap(const QPixmap& bitmap);
    bool HasBackgroundBitmap() const { return !m_bitmap.isNull(); }

    // The erase: dialog colour, then the bitmap as the mode says, onto a client
    // area of the given size.
    void EraseBackground(QPainter& painter, const QSize& client) const;

    // The one-pixel border round the window, on all four sides, over every
    // control: where the system draws the frame of a window with the thin
    // border style.
    void SetThinBorder(bool border);
    bool HasThinBorder() const;

    // Shows the window maximised over its screen's available area. A window
    // manager maximises it; where none runs (a bare virtual display) the
    // request alone changes nothing, so the window is first given that area
    // itself.
    void ShowMaximisedOnScreen();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    class Border;
    int m_templateId;
    Border* m_border = nullptr;
    int m_mode = Tile;
    QPixmap m_bitmap;
    // The stretched erase as last drawn and what it was drawn from: every
    // control repainted over the window repaints the background under it,
    // and scaling the bitmap again for each is most of a repaint's cost.
    struct StretchInputs {
        QSize client;
        qreal pixelRatio = 1;
        qint64 bitmapKey = 0;
        QRgb colour = 0;
        bool operator==(const StretchInputs&) const = default;
    };
    StretchInputs m_stretchInputs;
    QImage m_stretched;
};

}  // namespace nimla::ui
