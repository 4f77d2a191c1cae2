#include "ui/MoveControl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QEvent>
#include <QHash>
#include <QList>
#include <QStyle>

#include <string_view>
#include <vector>

#include "ui/Fonts.h"
#include "ui/Text.h"

namespace nimla::ui {

void SetWindowsClass(QWidget* widget, const char* className)
{
    if (widget != nullptr)
        widget->setProperty(kWindowsClassProperty, QByteArray(className));
}

void MoveControl::Initialise(QWidget* dialog)
{
    m_carries.Reset();
    m_enabled = true;
    m_fontCreated = false;
    m_parent = dialog;
    m_reference = dialog != nullptr ? dialog->rect().size() : QSize();
}

std::int32_t MoveControl::ClassifyControl(const QWidget* widget)
{
    if (widget == nullptr)
        return KindOther;
    const QByteArray name = widget->property(kWindowsClassProperty).toByteArray();
    return presentation::ClassifyWindowClass(std::string_view(name.constData(), static_cast<std::size_t>(name.size())));
}

// Reading a control's class name by property name walks the toolkit's whole
// property table each time, which was most of a Rescale pass. The kind is
// kept per control and forgotten when the control's class name property
// changes or the control goes away, so a pass still sees the name as it is.
class MoveControl::KindCache : public QObject {
public:
    std::int32_t KindOf(QWidget* widget)
    {
        auto found = kinds_.constFind(widget);
        if (found != kinds_.constEnd())
            return *found;
        const std::int32_t kind = ClassifyControl(widget);
        kinds_.insert(widget, kind);
        widget->installEventFilter(this);
        connect(widget, &QObject::destroyed, this, [this](QObject* gone) { kinds_.remove(gone); });
        return kind;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::DynamicPropertyChange &&
            static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == kWindowsClassProperty)
            kinds_.remove(watched);
        return false;
    }

private:
    QHash<const QObject*, std::int32_t> kinds_;
};

MoveControl::MoveControl() : m_kinds(std::make_unique<KindCache>()) {}

MoveControl::~MoveControl() = default;

int MoveControl::FitComboDropDown(QComboBox* combo)
{
    if (combo == nullptr)
        return 0;
    const QFontMetrics metrics(combo->font());
    std::vector<int> widths;
    widths.reserve(static_cast<std::size_t>(combo->count()));
    for (int i = 0; i < combo->count(); ++i)
        widths.push_back(metrics.horizontalAdvance(combo->itemText(i)));
    QStyle* style = combo->style();
    const presentation::DropDownSize size = presentation::FitComboDropDown(
        widths, metrics.averageCharWidth(), metrics.height(),
        style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, combo),
        style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, combo));
    combo->view()->setMinimumWidth(size.width);
    return size.extraHeight;
}

// The system's combo box takes the list's height as part of its own rectangle
// but reports only the closed box when asked; the toolkit's box is the closed
// box alone. So the extra height goes to the list, and the box keeps the
// height it is scaled from: added to the box itself, every pass would add it
// again.
void MoveControl::DropListBelow(QComboBox* combo, int extraHeight)
{
    if (combo != nullptr)
        combo->view()->setMinimumHeight(extraHeight);
}

void MoveControl::CreateDialogFont()
{
    QFont font(FaceFamily(fromGbk(m_fontSettings.FaceName())));
    // Size 0 (a FONTSIZE that is no number) leaves the height to the font system.
    if (m_fontSettings.PointSize() > 0)
        font.setPointSizeF(m_fontSettings.PointSize() / 10.0);
    m_dialogFont = font;
    m_fontCreated = true;
}

int MoveControl::Rescale()
{
    if (!m_enabled)
        return 0;
    QWidget* parent = m_parent.data();
    if (parent == nullptr)
        return 0;

    presentation::ScaleRatios ratios;
    const QSize now = parent->rect().size();
    if (!presentation::RatiosBetween(m_reference.width(), m_reference.height(), now.width(), now.height(), ratios))
        return 1;

    // Child order is creation order, the toolkit's counterpart of the window
    // manager's sibling order. Top-level windows parented here are no children
    // in the window sense.
    const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // The class font depends on the widget's class only: measure once per class and pass.
    const QMetaObject* measuredClass = nullptr;
    int measuredHeight = 0;
    int k = 0;
    for (QWidget* child : children) {
        if (child == nullptr || child->isWindow() || !child->isVisibleTo(parent))
            continue;
        const QRect geometry = child->geometry();
        const std::int32_t kind = m_kinds->KindOf(child);

        if (!m_fontCreated)
            CreateDialogFont();
        // No repaint of its own: the whole window is repainted after the pass.
        child->setFont(m_dialogFont);

        // The child's own drawing context carries the class's default font,
        // not the dialog font just given to it.
        auto textHeight = [&] {
            if (child->metaObject() != measuredClass) {
                measuredClass = child->metaObject();
                measuredHeight = QFontMetrics(QApplication::font(child)).height();
            }
            return measuredHeight;
        };
        const presentation::ControlRect from{geometry.x(), geometry.y(), geometry.x() + geometry.width(),
                                             geometry.y() + geometry.height()};
        const presentation::ControlRect to = m_carries.ScaleControl(k, from, ratios, kind, textHeight);
        if (kind == KindComboBox) {
            QComboBox* combo = qobject_cast<QComboBox*>(child);
            DropListBelow(combo, FitComboDropDown(combo));
        }

        child->setGeometry(to.left, to.top, to.right - to.left, to.bottom - to.top);
        ++k;
    }

    parent->update();
    m_reference = parent->rect().size();
    return 1;
}

}  // namespace nimla::ui
