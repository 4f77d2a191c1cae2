#include "ui/MoveControl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QEvent>
#include <QHash>
#include <QList>
#include <QStyle>

#include <cmath>

#include "ui/Text.h"

namespace nimla::ui {

namespace {

struct ClassName {
    const char* name;
    std::int32_t kind;
};

constexpr ClassName kClassNames[] = {
    {"Static", KindStatic},     {"Edit", KindEdit},           {"Button", KindButton},
    {"ComboBox", KindComboBox}, {"SysListView32", KindListView}, {"SysIPAddress32", KindIpAddress},
};

// Window class names are ASCII; the comparison folds ASCII letters only.
bool SameClassName(const QByteArray& a, const char* b)
{
    qsizetype i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return i == a.size() && b[i] == '\0';
}

constexpr int kClassNameLimit = 99;

}  // namespace

void SetWindowsClass(QWidget* widget, const char* className)
{
    if (widget != nullptr)
        widget->setProperty(kWindowsClassProperty, QByteArray(className));
}



void MoveControl::Initialise(QWidget* dialog)
{
    for (auto& table : m_carries)
        table.fill(0.0f);
    m_enabled = true;
    m_fontCreated = false;
    m_parent = dialog;
    m_reference = dialog != nullptr ? dialog->rect().size() : QSize();
}

std::int32_t MoveControl::ClassifyControl(const QWidget* widget)
{
    if (widget == nullptr)
        return KindOther;
    const QByteArray name = widget->property(kWindowsClassProperty).toByteArray().left(kClassNameLimit);
    for (const ClassName& entry : kClassNames)
        if (SameClassName(name, entry.name))
            return entry.kind;
    return KindOther;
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

int MoveControl::CarryRule(int v, float r, float& carry)
{
    // The truncated product is formed in extended precision, the fraction
    // carried in single precision.
    const int scaled = static_cast<int>(static_cast<long double>(v) * static_cast<long double>(r));
    const float product = static_cast<float>(v) * r;
    carry = carry + product - static_cast<float>(scaled);
    int result = scaled;
    if (std::fabs(carry) > 1.0f) {
        const int whole = static_cast<int>(carry);
        result += whole;
        carry -= static_cast<float>(whole);
    }
    return result;
}

int MoveControl::FitComboDropDown(QComboBox* combo)
{
    if (combo == nullptr)
        return 0;
    const QFontMetrics metrics(combo->font());
    const int charHeight = metrics.height();
    const int averageWidth = metrics.averageCharWidth();
    int widest = 0;
    int extra = 0;
    for (int i = 0; i < combo->count(); ++i) {
        const int width = metrics.horizontalAdvance(combo->itemText(i)) + averageWidth;
        if (width > widest)
            widest = width;
        if (i < 10)
            extra += charHeight + 5;
    }
    QStyle* style = combo->style();
    const int scrollBar = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, combo);
    const int edge = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, combo);
    combo->view()->setMinimumWidth(widest + scrollBar + 2 * edge);
    return extra;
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
    QFont font(fromGbk(m_fontSettings.FaceName()));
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

    const int oldW = m_reference.width();
    const int oldH = m_reference.height();
    const QSize now = parent->rect().size();
    const int newW = now.width();
    const int newH = now.height();
    if (oldW <= 0 || oldH <= 0 || newW <= 0 || newH <= 0)
        return 1;

    const float rx = static_cast<float>(newW) / static_cast<float>(oldW);
    const float ry = static_cast<float>(newH) / static_cast<float>(oldH);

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
        const int h = geometry.height();
        const std::int32_t kind = m_kinds->KindOf(child);

        // Past the last slot there is no carry to keep: a scratch carry of 0
        // gives plain truncation.
        float scratch[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const bool hasSlot = k < kCarrySlots;
        auto carry = [&](Edge edge) -> float& {
            return hasSlot ? m_carries[edge][static_cast<std::size_t>(k)] : scratch[edge];
        };

        const int top = CarryRule(geometry.y(), ry, carry(Top));
        const int left = CarryRule(geometry.x(), rx, carry(Left));
        const int right = CarryRule(geometry.x() + geometry.width(), rx, carry(Right));

        if (!m_fontCreated)
            CreateDialogFont();
        child->setFont(m_dialogFont);
        child->update();

        int bottom;
        if ((kind == KindStatic || kind == KindEdit || kind == KindButton) && h < 50) {
            bottom = top + h;
            if (!(top == 0 && bottom == 0)) {
                // The child's own drawing context carries the class's default
                // font, not the dialog font just given to it.
                if (child->metaObject() != measuredClass) {
                    measuredClass = child->metaObject();
                    measuredHeight = QFontMetrics(QApplication::font(child)).height();
                }
                const int t = measuredHeight;
                if (h < t)
                    bottom = top + t + 2;
            }
        } else {
            bottom = CarryRule(geometry.y() + h, ry, carry(Bottom));
        }
        if (kind == KindComboBox) {
            QComboBox* combo = qobject_cast<QComboBox*>(child);
            DropListBelow(combo, FitComboDropDown(combo));
        }

        child->setGeometry(left, top, right - left, bottom - top);
        ++k;
    }

    parent->update();
    m_reference = parent->rect().size();
    return 1;
}

}  // namespace nimla::ui
