#pragma once
// Drives a component's modal Qt window from inside the test, the way an
// operator would: each step runs on the Qt event loop every 50 ms until it
// reports done, then the next one starts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace nimla::station::testing {

// One QApplication for the whole test program, made before the first test
// and deleted after the last one (so the toolkit lets go of what it holds
// before the leak check at exit).
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "component-test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override
    {
        delete app_;
        app_ = nullptr;
    }
    static QApplication* app_;
};

inline QApplication* QtApplicationEnvironment::app_ = nullptr;
inline ::testing::Environment* const kQtApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

inline QApplication& App()
{
    return *QtApplicationEnvironment::app_;
}

// A step that never comes true must fail the test, not leave a modal window
// waiting for ever: past the deadline the script closes whatever window is up.
inline void Script(std::vector<std::function<bool()>> steps, int deadlineMs = 60000)
{
    auto shared = std::make_shared<std::vector<std::function<bool()>>>(std::move(steps));
    auto next = std::make_shared<std::size_t>(0);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto* timer = new QTimer(&App());
    QObject::connect(timer, &QTimer::timeout, timer, [shared, next, timer, clock, deadlineMs] {
        if (*next >= shared->size()) {
            timer->deleteLater();
            return;
        }
        if (clock->elapsed() > deadlineMs) {
            ADD_FAILURE() << "screen script stuck at step " << *next + 1 << " of " << shared->size();
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
            else
                timer->deleteLater();
            return;
        }
        if ((*shared)[*next]())
            ++*next;
    });
    timer->start(50);
}

inline QWidget* Modal()
{
    return QApplication::activeModalWidget();
}

// The child of the modal window with that accessible name (or, for a label
// named by its text, that description), or nullptr.
template <typename T>
T* Child(const QString& accessibleName)
{
    QWidget* w = Modal();
    if (w == nullptr)
        return nullptr;
    for (T* c : w->findChildren<T*>())
        if (c->accessibleName() == accessibleName || c->accessibleDescription() == accessibleName)
            return c;
    return nullptr;
}

}  // namespace nimla::station::testing
