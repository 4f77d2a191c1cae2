#pragma once
// The icon button every button of the main window is: an icon pair (one shown
// while the pointer is over the button, one otherwise), hover colours, tooltip,
// transparent drawing and an optional border, and its caption.
#include <QFont>
#include <QIcon>
#include <QPushButton>
#include <QTextLayout>

#include <cstdint>
#include <memory>

#include "ui/ShownLook.h"

namespace nimla::ui {

class IconButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kIconSize = 32;
    // How far inside the button's edge the focus mark runs.
    static constexpr int kFocusInset = 2;

    explicit IconButton(QWidget* parent = nullptr);

    void SetCaption(const char* gbkCaption);

    // Icon shown under the mouse, then the normal icon (by icon resource number
    // or as icons). SetIcons(0, 0) removes both.
    void SetIcons(int hoverIconId, int normalIconId);
    void SetIcons(const QIcon& hover, const QIcon& normal);

    // Shifts the background colour used under the mouse by offset on each of
    // red, green and blue, each kept within 0..255.
    void SetActiveBackgroundOffset(int offset, bool repaint = true);
    void SetActiveForegroundColour(std::uint32_t colour, bool repaint = true);

    // Stores the tooltip text; it shows while the tooltip is active.
    void SetTooltipText(const char* gbkText, bool activate = true);
    void ActivateTooltip(bool active = true);

    // Transparent: the parent's background shows through; under the mouse the
    // hover background is washed over it half-translucent.
    void DrawTransparent(bool repaint = true);
    void DrawBorder(bool border = true, bool repaint = true);

    bool IsHovered() const { return m_hovered; }
    bool IsTransparent() const { return m_transparent; }
    bool HasBorder() const { return m_border; }
    bool TooltipActive() const { return m_tooltipActive; }
    QColor ActiveBackgroundColour() const { return m_activeBackground; }
    QColor InactiveBackgroundColour() const { return m_inactiveBackground; }
    QColor ActiveForegroundColour() const { return m_activeForeground; }
    QColor InactiveForegroundColour() const { return palette().color(QPalette::Active, QPalette::ButtonText); }
    const QIcon& HoverIcon() const { return m_hoverIcon; }
    const QIcon& NormalIcon() const { return m_normalIcon; }

    // Where the focus mark is drawn on a button of the given area.
    static QRect FocusMarkRect(const QRect& area);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void DrawCaption(QPainter& painter, const QRect& box);
    void DrawFocusMark(QPainter& painter, const QRect& area) const;
    void UpdateAccessibleName();
    void ApplyTooltip();

    // What the locking and freeing of the column changes.
    struct Look {
        bool enabled = true;
        bool active = false;  // under the mouse and enabled: disabling ends it
        qint64 hoverIcon = 0;
        qint64 normalIcon = 0;
        bool operator==(const Look&) const = default;
    };
    Look CurrentLook() const;

    QIcon m_hoverIcon;
    QIcon m_normalIcon;
    ShownLook<Look> m_shown;
    QColor m_activeBackground;
    QColor m_inactiveBackground;
    QColor m_activeForeground;
    QString m_tooltip;
    bool m_tooltipActive = false;
    bool m_hovered = false;
    bool m_transparent = false;
    bool m_border = true;
    // The caption laid out once for its text and font: a button repaints at
    // every press and every change of its column, the caption's shaping was
    // a fifth of each repaint, and neither changes between them.
    std::unique_ptr<QTextLayout> m_caption;
    QString m_captionText;
    QFont m_captionFont;
    Qt::LayoutDirection m_captionDirection = Qt::LeftToRight;
    int m_captionDpi = 0;
};

}  // namespace nimla::ui
