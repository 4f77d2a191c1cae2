#include "ui/AccessibleTree.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QList>
#include <QWidget>

#include "ui/BDialog.h"

namespace nimla::ui {

namespace {

constexpr char kHiddenProperty[] = "nimlaAccessibleHidden";

// A parent's accessible children, as the toolkit counts them (child widgets
// that are no windows of their own), less the hidden ones. Asked anew at every
// question, so a widget hidden after its parent's interface was made is still
// left out.
class ParentWithoutDecoration : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return static_cast<int>(Children().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = Children();
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child == nullptr)
            return -1;
        return static_cast<int>(Children().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> Children() const
    {
        QList<QWidget*> out;
        for (QObject* o : widget()->children()) {
            QWidget* w = qobject_cast<QWidget*>(o);
            if (w != nullptr && !w->isWindow() && !IsHiddenFromAccessibleTree(w))
                out.append(w);
        }
        return out;
    }
};

// Answers for the skinned dialogs, where the decoration lives, at their most
// derived class: so it is asked before the toolkit's own factory for them and
// never for anything else. Every such dialog gets the filtering interface
// whether or not it holds decoration yet, so an interface made early is never
// the wrong one.
QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    BDialog* dialog = qobject_cast<BDialog*>(object);
    if (dialog == nullptr || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    return new ParentWithoutDecoration(dialog, QAccessible::Dialog);
}

}  // namespace

void HideFromAccessibleTree(QWidget* widget)
{
    if (widget != nullptr)
        widget->setProperty(kHiddenProperty, true);
}

void InstallAccessibleTreeRules()
{
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
}

bool IsHiddenFromAccessibleTree(const QWidget* widget)
{
    return widget != nullptr && widget->property(kHiddenProperty).toBool();
}

}  // namespace nimla::ui
