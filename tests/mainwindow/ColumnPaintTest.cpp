// What the operator sees of the column around a component's screen: locked
// while the screen is up (the component's own event loop paints the window),
// freed afterwards; and a column locked and freed again with nothing painted
// in between (a component that returns at once) is not repainted at all.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <map>
#include <vector>

#include "tests/mainwindow/StationTest.h"
#include "ui/IconButton.h"
#include "ui/MyBitmapStatic.h"

namespace nimla::test {
namespace {

constexpr int kColumn[] = {1001, 1003, 1004, 1005, 1006, 1007, 1008, 1010, 1011, 1012, 1013, 1015, 1018};

// Every paint of the column's buttons and the title strip, with the state
// each was painted in and whether outside code was running then.
class PaintLog : public QObject {
public:
    struct Paint {
        int id;
        bool enabled;
        std::string title;  // the strip's text, GBK
        bool duringCall;
    };

    explicit PaintLog(const CalibManagerDialog& window) : window_(window)
    {
        for (int id : kColumn)
            Watch(id, window.Control(id));
        Watch(1020, window.TitleStrip());
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const auto* control = static_cast<QWidget*>(watched);
            paints.push_back({ids_.at(watched), control->isEnabled(), window_.TitleStrip()->Text(),
                              window_.OutsideCallRunning()});
        }
        return false;
    }
    std::vector<Paint> Of(int id) const
    {
        std::vector<Paint> found;
        for (const Paint& p : paints)
            if (p.id == id)
                found.push_back(p);
        return found;
    }
    bool Painted(int id) const { return !Of(id).empty(); }

    std::vector<Paint> paints;

private:
    void Watch(int id, QWidget* control)
    {
        ids_[control] = id;
        control->installEventFilter(this);
    }
    const CalibManagerDialog& window_;
    std::map<const QObject*, int> ids_;
};

class ColumnPaintTest : public StationTest {
protected:
    void SetUp() override
    {
        StationTest::SetUp();
        InstallAll();
        setenv("NIMLA_DIALOG_MS", "100", 1);
    }
    void TearDown() override
    {
        unsetenv("NIMLA_DIALOG_MS");
        StationTest::TearDown();
    }

    // Shown, and every control of the column painted once.
    bool ShowPainted(PaintLog& log)
    {
        window->show();
        QElapsedTimer clock;
        clock.start();
        auto allPainted = [&] {
            for (int id : kColumn)
                if (!window->Control(id)->isHidden() && !log.Painted(id))
                    return false;
            return true;
        };
        while (!allPainted() && clock.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Deliver();  // what the first paints left for later
        return allPainted();
    }

    // Delivers what the press left posted, as the window's loop does next.
    static void Deliver()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    std::vector<int> AvailableOthers() const
    {
        std::vector<int> ids;
        for (int id : kColumn)
            if (id != 1001 && Enabled(id))
                ids.push_back(id);
        return ids;
    }
};

TEST_F(ColumnPaintTest, AComponentsOwnScreenSeesTheColumnLockedThenItIsFreed)
{
    Install(NIMLA_FIXTURE_DIALOG, "Brannoc.cal");
    ASSERT_TRUE(Start());
    PaintLog log(*window);
    ASSERT_TRUE(ShowPainted(log));
    const std::vector<int> others = AvailableOthers();
    ASSERT_FALSE(others.empty());
    log.paints.clear();

    // The first launch also sets the status line and the function label
    // for the first time; what follows is every launch after it.
    window->Button(1001)->click();
    Deliver();
    log.paints.clear();

    window->Button(1001)->click();
    Deliver();

    for (int id : others) {
        const std::vector<PaintLog::Paint> seen = log.Of(id);
        ASSERT_FALSE(seen.empty()) << id;
        bool lockedDuringCall = false;
        for (const PaintLog::Paint& p : seen)
            lockedDuringCall = lockedDuringCall || (p.duringCall && !p.enabled);
        EXPECT_TRUE(lockedDuringCall) << "button " << id << " was not shown locked under the component's screen";
        EXPECT_TRUE(seen.back().enabled) << "button " << id << " is still shown locked";
        EXPECT_FALSE(seen.back().duringCall) << id;
    }
    bool titleShown = false;
    const std::vector<PaintLog::Paint> strip = log.Of(1020);
    for (const PaintLog::Paint& p : strip)
        titleShown = titleShown || (p.duringCall && p.title == "静态力标定");
    EXPECT_TRUE(titleShown);
    ASSERT_FALSE(strip.empty());
    EXPECT_EQ(strip.back().title, "标定检测工具");
}

TEST_F(ColumnPaintTest, AComponentThatReturnsAtOnceLeavesTheColumnUnpainted)
{
    ASSERT_TRUE(Start());
    PaintLog log(*window);
    ASSERT_TRUE(ShowPainted(log));
    const std::vector<int> others = AvailableOthers();
    ASSERT_FALSE(others.empty());
    log.paints.clear();

    // The first launch also sets the status line and the function label
    // for the first time; what follows holds for every launch after it.
    window->Button(1001)->click();
    Deliver();
    log.paints.clear();

    window->Button(1001)->click();
    Deliver();

    for (int id : others)
        EXPECT_FALSE(log.Painted(id)) << "button " << id << " was repainted though it shows what it showed";
    EXPECT_FALSE(log.Painted(1020));
    for (int id : others)
        EXPECT_TRUE(Enabled(id)) << id;
}

// A picture taken of a control (grab, render) is not the window: a locked
// button pictured before the window painted it is still painted locked.
TEST_F(ColumnPaintTest, APictureOfTheColumnDoesNotStandForTheWindow)
{
    ASSERT_TRUE(Start());
    PaintLog log(*window);
    ASSERT_TRUE(ShowPainted(log));
    ui::IconButton* button = window->Button(1003);
    ASSERT_TRUE(button->isEnabled());
    log.paints.clear();

    button->setEnabled(false);
    (void)button->grab();
    Deliver();

    const std::vector<PaintLog::Paint> seen = log.Of(1003);
    ASSERT_GE(seen.size(), 2u);  // the picture, then the window
    EXPECT_FALSE(seen.back().enabled);
}

}  // namespace
}  // namespace nimla::test
