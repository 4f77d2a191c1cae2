// The Windows components under Wine on a display of their own: loaded by the
// manager's ComponentLibrary into a program whose own window stands for the
// manager's, their screens driven from a second thread the way an operator
// (or the line's test driver) reaches them: found by title, read through
// WM_GETTEXT, pressed by a posted BM_CLICK. The screen's loop runs inside the
// call, so the presses arrive while the component's call is still open; the
// host window's timer keeps ticking through that loop.
//
// The station (SysENV stand-in, station file, data directory, device
// libraries) is made by screen_walk.sh and named in the environment.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "components/ComponentLibrary.h"
#include "components/ComponentRect.h"

namespace nimla::station {
namespace {

constexpr ComponentRect kHost{100, 80, 740, 500};
constexpr DWORD kWaitMs = 20000;
constexpr int kFinish = IDOK;
constexpr int kStatus = 1012;
constexpr int kText = 1013;
constexpr int kFirstAction = 1100;
constexpr int kFirstValue = 1200;

std::string Setting(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string Component(const char* file)
{
    return Setting("NIMLA_TEST_COMPONENT_DIR") + "\\" + file;
}

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The manager's window: shown, in front, counting the ticks of its own timer.
class HostWindow {
public:
    HostWindow()
    {
        WNDCLASSA c{};
        c.lpfnWndProc = Proc;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = "NimlaTestHost";
        RegisterClassA(&c);
        window_ = CreateWindowExA(0, "NimlaTestHost", "NimlaTestHost", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900,
                                  700, nullptr, nullptr, c.hInstance, nullptr);
        SetForegroundWindow(window_);
        SetActiveWindow(window_);
        SetTimer(window_, 1, 50, nullptr);
    }
    ~HostWindow() { DestroyWindow(window_); }
    HWND Handle() const { return window_; }
    static int Ticks() { return ticks_.load(); }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_TIMER) {
            ++ticks_;
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    HWND window_ = nullptr;
    static inline std::atomic<int> ticks_{0};
};

// What the operator saw, for the test's thread to check once the call is back.
struct Seen {
    std::string failure;  // the first step that did not come true
    bool hostDisabled = false;
    RECT rect{};
    int ticksWhileShown = 0;
    std::vector<std::string> texts;
};

// An operator on a thread of its own. Every wait has a deadline; a step that
// does not come true is noted and the screen is closed, so the component's
// call comes back and the test fails instead of hanging.
class Operator {
public:
    Operator(HWND host, std::function<void(Operator&)> steps)
        : host_(host), thread_([this, steps = std::move(steps)] { steps(*this); })
    {
    }
    ~Operator()
    {
        if (thread_.joinable())
            thread_.join();
    }
    Seen& Result()
    {
        thread_.join();
        return seen_;
    }

    // The screen with that title (a dialog of the component) is up.
    bool Screen(const char* title)
    {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < kWaitMs) {
            screen_ = FindWindowA("#32770", title);
            if (screen_ != nullptr && IsWindowVisible(screen_)) {
                seen_.hostDisabled = !IsWindowEnabled(host_);
                GetWindowRect(screen_, &seen_.rect);
                ticksAtShow_ = HostWindow::Ticks();
                return true;
            }
            Sleep(20);
        }
        return Fail(std::string("no screen titled ") + title);
    }

    std::string Text(int id)
    {
        char text[4096] = {};
        DWORD_PTR copied = 0;
        SendMessageTimeoutA(GetDlgItem(screen_, id), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                            SMTO_ABORTIFHUNG, 2000, &copied);
        return text;
    }

    // Waits until control id holds the part; keeps what it read.
    bool Shows(int id, const std::string& part)
    {
        const DWORD start = GetTickCount();
        std::string text;
        while (GetTickCount() - start < kWaitMs) {
            text = Text(id);
            if (text.find(part) != std::string::npos) {
                seen_.texts.push_back(text);
                return true;
            }
            Sleep(20);
        }
        return Fail("control " + std::to_string(id) + " reads \"" + text + "\", not \"" + part + "\"");
    }

    bool Press(int id)
    {
        HWND button = GetDlgItem(screen_, id);
        if (button == nullptr || !IsWindowEnabled(button))
            return Fail("no button " + std::to_string(id) + " to press");
        PostMessageA(button, BM_CLICK, 0, 0);
        return true;
    }

    bool FinishScreen()
    {
        seen_.ticksWhileShown = HostWindow::Ticks() - ticksAtShow_;
        return Press(kFinish);
    }

    // A message box of the component: its texts kept, its OK pressed.
    bool Answer(const char* caption)
    {
        if (!Screen(caption))
            return false;
        for (HWND child = GetWindow(screen_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            char text[1024] = {};
            GetWindowTextA(child, text, sizeof text);
            seen_.texts.push_back(text);
        }
        return Press(IDOK);
    }

private:
    bool Fail(const std::string& what)
    {
        if (seen_.failure.empty())
            seen_.failure = what;
        if (screen_ != nullptr)
            PostMessageA(screen_, WM_COMMAND, IDCANCEL, 0);
        return false;
    }

    HWND host_;
    HWND screen_ = nullptr;
    int ticksAtShow_ = 0;
    Seen seen_;
    std::thread thread_;
};

bool Contains(const std::vector<std::string>& texts, const std::string& part)
{
    for (const std::string& t : texts)
        if (t.find(part) != std::string::npos)
            return true;
    return false;
}

class Win32Screens : public ::testing::Test {
protected:
    void TearDown() override { SetEnvironmentVariableA("NIMLA_SYSTEM_DIR", Setting("NIMLA_SYSTEM_DIR").c_str()); }
    HostWindow host_;
};

TEST_F(Win32Screens, LossTestReadsTheRollersMeasuresAndFinishes)
{
    // Held, so the rollers' state outlives the component's own hold on them.
    HMODULE rollers = LoadLibraryA(Setting("NIMLA_TEST_ROLLERS").c_str());
    ASSERT_NE(rollers, nullptr);
    ComponentLibrary brannoc;
    ASSERT_TRUE(brannoc.Load(Component("Brannoc.cal").c_str()));
    Operator op(host_.Handle(), [](Operator& o) {
        // The first reading is shown before any press, then the drive is
        // started and the result comes in through the screen's own timer.
        o.Screen("损耗测试") && o.Shows(kFirstValue, "0.0") && o.Press(kFirstAction) &&
            o.Shows(kStatus, "损耗已保存") && o.Shows(kFirstValue, "48.0") && o.FinishScreen();
    });
    EXPECT_EQ(brannoc.ExtShow(2, kHost), 1);
    const Seen& seen = op.Result();
    EXPECT_EQ(seen.failure, "");
    EXPECT_TRUE(seen.hostDisabled) << "the manager's window stayed usable under the screen";
    EXPECT_TRUE(IsWindowEnabled(host_.Handle())) << "the manager's window was left disabled";
    EXPECT_EQ(seen.rect.left, kHost.left);
    EXPECT_EQ(seen.rect.top, kHost.top);
    EXPECT_EQ(seen.rect.right, kHost.right);
    EXPECT_EQ(seen.rect.bottom, kHost.bottom);
    EXPECT_GT(seen.ticksWhileShown, 0) << "the host's messages were not dispatched while the screen was up";
    EXPECT_TRUE(Contains(seen.texts, "1.600 kW @ 48.0 km/h"));

    const std::string calib = Slurp(Setting("NIMLA_TEST_CALIB_DIR") + "\\calib.ini");
    const std::string result = Slurp(Setting("NIMLA_TEST_CALIB_DIR") + "\\CalibResult.ini");
    for (const std::string* file : {&calib, &result}) {
        EXPECT_NE(file->find("[SUPERLOSEPOWER]"), std::string::npos) << *file;
        EXPECT_NE(file->find("Speed=48.0"), std::string::npos) << *file;
        EXPECT_NE(file->find("LossPower=1.600"), std::string::npos) << *file;
    }
    // The rollers were brought back to rest.
    auto rate = reinterpret_cast<float (*)()>(GetProcAddress(rollers, "FixtureRate"));
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate(), 0.0f);
    FreeLibrary(rollers);
}

// Each screen covers the host over the disabled manager's window, shows what
// it is for, and comes back on "完成".
TEST_F(Win32Screens, EachKindOfScreenShowsAndFinishes)
{
    struct Case {
        const char* file;
        const char* title;
        int control;
        const char* shows;  // part of that control's text
        std::function<std::int32_t(ComponentLibrary&)> call;
    };
    const char smokeTitle[] = "烟度标定";
    const char screenText[] = "演示站";
    const Case cases[] = {
        // The bench libraries the station names are not there.
        {"Fyrdel.cal", "废气标定", kStatus, "读取设备失败: cannot load", [](ComponentLibrary& c) {
             return c.ExtShow(5, kHost);
         }},
        {"Marrowin.cal", "校准数据查询", kText, "[TORQUECALIB]\r\nZeroForce = 1.5\r\n",
         [](ComponentLibrary& c) { return c.ExtShow(12, kHost); }},
        {"CalibTools.cal", "工具功能 11: 烟度标定", kStatus, "读取设备失败: cannot load", [&](ComponentLibrary& c) {
             return c.ExtPrintScreen(reinterpret_cast<std::intptr_t>(smokeTitle),
                                     reinterpret_cast<std::intptr_t>(screenText), kHost);
         }},
    };
    for (const Case& c : cases) {
        ComponentLibrary component;
        ASSERT_TRUE(component.Load(Component(c.file).c_str())) << c.file;
        Operator op(host_.Handle(), [&c](Operator& o) {
            o.Screen(c.title) && o.Shows(c.control, c.shows) && o.FinishScreen();
        });
        EXPECT_EQ(c.call(component), 1) << c.file;
        const Seen& seen = op.Result();
        EXPECT_EQ(seen.failure, "") << c.file;
        EXPECT_TRUE(seen.hostDisabled) << c.file;
        EXPECT_EQ(seen.rect.right - seen.rect.left, kHost.right - kHost.left) << c.file;
        EXPECT_TRUE(IsWindowEnabled(host_.Handle())) << c.file;
    }
}

TEST_F(Win32Screens, WithoutAStationTheOperatorIsToldAndNothingIsShown)
{
    SetEnvironmentVariableA("NIMLA_SYSTEM_DIR", Setting("NIMLA_TEST_EMPTY_DIR").c_str());
    ComponentLibrary brannoc;
    ASSERT_TRUE(brannoc.Load(Component("Brannoc.cal").c_str()));
    Operator op(host_.Handle(), [](Operator& o) { o.Answer("测功机标定"); });
    EXPECT_EQ(brannoc.ExtShow(1, kHost), 0);
    const Seen& seen = op.Result();
    EXPECT_EQ(seen.failure, "");
    EXPECT_TRUE(Contains(seen.texts, "无法读取站点配置: SysENV.dll not found")) << seen.texts.size();
    EXPECT_TRUE(IsWindowEnabled(host_.Handle()));
    EXPECT_EQ(FindWindowA("#32770", "静态力标定"), nullptr);
}

}  // namespace
}  // namespace nimla::station
