/*
 * Counts passes of the calling thread's event dispatcher and remembers which top-level windows
 * existed at construction, so that either a pass or a new window answers SawItsOwnEventLoop.
 */
#include "mainwindow/OutsideCodeWatch.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QWidget>

namespace nimla {

OutsideCodeWatch::OutsideCodeWatch() : windowsBefore_(QApplication::topLevelWidgets())
{
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        aboutToBlock_ =
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { ++passes_; });
        awake_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] { ++passes_; });
    }
}

OutsideCodeWatch::~OutsideCodeWatch()
{
    // The lambdas hold this, so a connection left behind would count into a destroyed object.
    QObject::disconnect(aboutToBlock_);
    QObject::disconnect(awake_);
}

bool OutsideCodeWatch::SawItsOwnEventLoop() const
{
    if (passes_ > 0)
        return true;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (!windowsBefore_.contains(window))
            return true;
    return false;
}

}  // namespace nimla
