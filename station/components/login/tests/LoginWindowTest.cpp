// The Windows login component loaded with the real loader while its window
// is driven from another thread the way an operator's tools would: found by
// its title, its edits filled with WM_SETTEXT, its buttons pressed with
// BM_CLICK, while ExtDoModal runs the window's own loop on the test's
// thread. Needs a display: login_walk.sh runs it on a virtual one.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "station/components/login/LoginWindow_win32.h"
#include "station/components/login/OperatorFile.h"
#include "station/components/login/tests/ScratchDir.h"
#include "station/components/login/tests/SentinelRecord.h"

namespace nimla::station {
namespace {

using ExtDoModalFn = std::int32_t(__cdecl*)(void*);
using ExtStopFn = std::int32_t(__cdecl*)();

constexpr DWORD kPollMs = 20;
// Each attempt runs the full key derivation on a loaded machine.
constexpr DWORD kTimeoutMs = 30000;
constexpr char kArgon2idEntry[] =
    "[Operator]\nName=legacy\nTag=L01\nRights=2\n"
    "Hash=$argon2id$v=19$m=65536,t=2,p=1$u1ZZZTIlgeZIP8unBQXXhw$X/3q4q58vIwWejQZaHTsOojmPmED0UsrgnrEQICPjuk\n";

std::string Utf8(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}

// The login window and the login's message boxes are dialogs with the same
// title; only the login window has the name edit.
HWND FindLoginDialog(bool loginWindow)
{
    HWND w = nullptr;
    while ((w = FindWindowExA(nullptr, w, "#32770", kLoginTitle)) != nullptr)
        if (IsWindowVisible(w) && (GetDlgItem(w, kLoginNameEdit) != nullptr) == loginWindow)
            return w;
    return nullptr;
}

bool Poll(const std::function<bool()>& done)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < kTimeoutMs; Sleep(kPollMs))
        if (done())
            return true;
    return false;
}

HWND WaitFor(bool loginWindow)
{
    HWND found = nullptr;
    Poll([&] { return (found = FindLoginDialog(loginWindow)) != nullptr; });
    return found;
}

std::string Text(HWND window, int id)
{
    char text[512] = {};
    SendMessageA(GetDlgItem(window, id), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

void SetText(HWND window, int id, const char* text)
{
    SendMessageA(GetDlgItem(window, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

// Posted: the press runs the login attempt (and maybe a message box's own
// loop) on the window's thread, which a sent message would wait for.
void Press(HWND window, int id)
{
    PostMessageA(GetDlgItem(window, id), BM_CLICK, 0, 0);
}

void Type(HWND window, const char* name, const char* password)
{
    SetText(window, kLoginNameEdit, name);
    SetText(window, kLoginPasswordEdit, password);
    Press(window, IDOK);
}

// Acts on the window from a thread of its own; what it saw is checked on
// the test's thread once ExtDoModal has returned. A step that does not come
// about closes whatever is open, so the call always returns.
class Operator {
public:
    explicit Operator(std::function<bool()> steps)
        : thread_([this, steps] {
              completed_ = steps();
              if (!completed_)
                  for (HWND w; (w = FindLoginDialog(false)) != nullptr || (w = FindLoginDialog(true)) != nullptr;) {
                      PostMessageA(w, WM_COMMAND, GetDlgItem(w, kLoginNameEdit) != nullptr ? IDCANCEL : IDOK, 0);
                      Sleep(100);
                  }
          })
    {
    }
    ~Operator() { Finish(); }
    bool Finish()
    {
        if (thread_.joinable())
            thread_.join();
        return completed_;
    }

private:
    bool completed_ = false;
    std::thread thread_;
};

class LoginWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        scratch_ = new testing::ScratchDir();
        ASSERT_TRUE(scratch_->Made());
        std::string problem;
        // The full count, as an operator's entry has it; name and password in
        // UTF-8 as the file holds them, typed below in GBK as the window takes them.
        ASSERT_TRUE(
            OperatorFile::Store(scratch_->File("operators.ini"), Utf8(u8"张三"), "T01", 3, Utf8(u8"正确 one"), problem))
            << problem;
    }
    static void TearDownTestSuite()
    {
        delete scratch_;
        scratch_ = nullptr;
    }

    void SetUp() override
    {
        UseFile(scratch_->File("operators.ini"));
        library_ = LoadLibraryA(NIMLA_LOGIN_COMPONENT);
        ASSERT_NE(library_, nullptr) << GetLastError();
        doModal_ = reinterpret_cast<ExtDoModalFn>(reinterpret_cast<void*>(GetProcAddress(library_, "ExtDoModal")));
        stop_ = reinterpret_cast<ExtStopFn>(reinterpret_cast<void*>(GetProcAddress(library_, "ExtStop")));
        ASSERT_NE(doModal_, nullptr);
        ASSERT_NE(stop_, nullptr);
    }
    void TearDown() override
    {
        if (stop_ != nullptr)
            stop_();
        if (library_ != nullptr)
            FreeLibrary(library_);
    }

    static void UseFile(const std::string& file) { _putenv(("NIMLA_OPERATOR_FILE=" + file).c_str()); }

    // Name and tag in the station's code page (a narrow literal is GBK here).
    void ExpectLoggedInAsZhangSan() const { record_.ExpectLoggedIn("张三", "T01", 3); }

    static testing::ScratchDir* scratch_;
    HMODULE library_ = nullptr;
    ExtDoModalFn doModal_ = nullptr;
    ExtStopFn stop_ = nullptr;
    testing::SentinelRecord record_;
};

testing::ScratchDir* LoginWindow::scratch_ = nullptr;

TEST_F(LoginWindow, WrongPasswordIsToldAndTheOperatorTriesAgain)
{
    std::string told;
    bool passwordCleared = false;
    Operator op([&] {
        HWND w = WaitFor(true);
        if (w == nullptr)
            return false;
        Type(w, "张三", "wrong");
        if (!Poll([&] { return !(told = Text(w, kLoginMessage)).empty(); }))
            return false;
        passwordCleared = Text(w, kLoginPasswordEdit).empty();
        Type(w, "张三", "正确 one");
        return Poll([&] { return !IsWindow(w); });
    });
    EXPECT_NE(doModal_(&record_.record), 0);
    EXPECT_TRUE(op.Finish());
    EXPECT_NE(told.find("密码错误"), std::string::npos) << told;
    EXPECT_TRUE(passwordCleared);
    ExpectLoggedInAsZhangSan();
}

TEST_F(LoginWindow, CancelLeavesTheRecordAlone)
{
    Operator op([] {
        HWND w = WaitFor(true);
        if (w == nullptr)
            return false;
        SetText(w, kLoginNameEdit, "张三");
        Press(w, IDCANCEL);
        return Poll([&] { return !IsWindow(w); });
    });
    EXPECT_EQ(doModal_(&record_.record), 0);
    EXPECT_TRUE(op.Finish());
    EXPECT_TRUE(record_.Untouched());
}

// The message box's text, read as it shows; OK then ends the login.
bool AnswerProblem(std::string& text)
{
    HWND box = WaitFor(false);
    if (box == nullptr)
        return false;
    text = Text(box, 0xFFFF);  // the message box's text control
    Press(box, IDOK);
    return Poll([&] { return !IsWindow(box); });
}

TEST_F(LoginWindow, UnusableOperatorFileIsExplainedAndCancels)
{
    struct Case {
        std::string content;  // empty: no file at all
        const char* says;
    };
    for (const Case& c : {Case{"[Operator]\nName=x\nbroken line\n", "损坏"}, Case{"", "找不到"}}) {
        const std::string file = scratch_->File("other.ini");
        DeleteFileA(file.c_str());
        if (!c.content.empty())
            std::ofstream(file, std::ios::binary) << c.content;
        UseFile(file);
        std::string text;
        Operator op([&] { return AnswerProblem(text); });
        EXPECT_EQ(doModal_(&record_.record), 0);
        EXPECT_TRUE(op.Finish());
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_EQ(FindLoginDialog(true), nullptr);
        EXPECT_TRUE(record_.Untouched());
    }
}

// The file goes away while the window is up: the attempt says so in a box
// of its own (a loop inside the window's loop inside ExtDoModal) and the
// login ends without an operator.
TEST_F(LoginWindow, FileGoneDuringTheLoginEndsIt)
{
    const std::string file = scratch_->File("going.ini");
    ASSERT_TRUE(CopyFileA(scratch_->File("operators.ini").c_str(), file.c_str(), FALSE));
    UseFile(file);
    std::string text;
    Operator op([&] {
        HWND w = WaitFor(true);
        if (w == nullptr || !DeleteFileA(file.c_str()))
            return false;
        Type(w, "张三", "正确 one");
        return AnswerProblem(text) && Poll([&] { return !IsWindow(w); });
    });
    EXPECT_EQ(doModal_(&record_.record), 0);
    EXPECT_TRUE(op.Finish());
    EXPECT_NE(text.find("找不到"), std::string::npos) << text;
    EXPECT_TRUE(record_.Untouched());
}

// An operator file moved from the Linux login before: the argon2id operator
// cannot be checked here and is told so, never let in; the window stays for
// another operator.
TEST_F(LoginWindow, Argon2idOperatorIsToldToSetThePasswordAgain)
{
    const std::string file = scratch_->File("moved.ini");
    ASSERT_TRUE(CopyFileA(scratch_->File("operators.ini").c_str(), file.c_str(), FALSE));
    std::ofstream(file, std::ios::binary | std::ios::app) << "\n" << kArgon2idEntry;
    UseFile(file);
    std::string told;
    bool stayed = false;
    Operator op([&] {
        HWND w = WaitFor(true);
        if (w == nullptr)
            return false;
        Type(w, "legacy", "Legacy-Pass-7");
        if (!Poll([&] { return !(told = Text(w, kLoginMessage)).empty(); }))
            return false;
        stayed = IsWindowVisible(w) && FindLoginDialog(false) == nullptr;
        Type(w, "张三", "正确 one");
        return Poll([&] { return !IsWindow(w); });
    });
    EXPECT_NE(doModal_(&record_.record), 0);
    EXPECT_TRUE(op.Finish());
    EXPECT_NE(told.find("不可用"), std::string::npos) << told;
    EXPECT_TRUE(stayed);
    ExpectLoggedInAsZhangSan();
}

}  // namespace
}  // namespace nimla::station
