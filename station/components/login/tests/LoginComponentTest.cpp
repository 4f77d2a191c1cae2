// The login component loaded with the real loader into a Qt application, its
// window driven the way an operator would: wrong password, then the right
// one; cancel; an unusable operator file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "station/components/login/OperatorFile.h"
#include "station/components/login/tests/SentinelRecord.h"
#include "station/components/tests/ScreenScript.h"

namespace nimla::station {
namespace {

using ExtDoModalFn = std::int32_t (*)(void*);
using ExtStopFn = std::int32_t (*)();

// Store takes its text as UTF-8 and a narrow literal here is GBK, so the name is written as a u8
// literal. The cast changes the pointer's type and leaves the bytes alone.
const char* const kChineseName = reinterpret_cast<const char*>(u8"张三");

using testing::App;
using testing::Child;
using testing::Modal;
using testing::Script;

// One script step: fills in both edits and presses the login button. It looks up all three widgets
// first, so a false return means nothing has been typed or pressed.
bool Type(const QString& name, const QString& password)
{
    auto* n = Child<QLineEdit>(QStringLiteral("操作员"));
    auto* p = Child<QLineEdit>(QStringLiteral("密码"));
    auto* login = Child<QPushButton>(QStringLiteral("登录"));
    if (n == nullptr || p == nullptr || login == nullptr)
        return false;
    n->setText(name);
    p->setText(password);
    login->click();
    return true;
}

class LoginComponent : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        App();
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/nimla-login-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::string problem;
        // The fewest rounds: the window behaves alike at any count, and each
        // case starts its own process that stores the operator again.
        ASSERT_TRUE(OperatorFile::Store(dir_ + "/operators.ini", kChineseName, "T01", 3, "right one", problem,
                                        kPbkdf2MinIterations));
    }
    // The single quotes keep the path one word for the shell; the path comes from the fixed
    // pattern above, which has no quote in it.
    static void TearDownTestSuite() { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // Sets the variable anew for each test, because the unusable-file test leaves it pointing at
    // other.ini. A test that needs another file sets it again before it calls doModal_.
    void SetUp() override
    {
        ::setenv("NIMLA_OPERATOR_FILE", (dir_ + "/operators.ini").c_str(), 1);
        library_ = platform::OpenLibrary(NIMLA_LOGIN_COMPONENT);
        ASSERT_NE(library_, nullptr) << platform::LastLibraryError();
        // The compiler cannot check these casts: the two function types above must agree with what
        // the component exports.
        doModal_ = reinterpret_cast<ExtDoModalFn>(platform::FindSymbol(library_, "ExtDoModal"));
        stop_ = reinterpret_cast<ExtStopFn>(platform::FindSymbol(library_, "ExtStop"));
        ASSERT_NE(doModal_, nullptr);
        ASSERT_NE(stop_, nullptr);
    }
    void TearDown() override
    {
        // ExtStop lives in the library, so it has to run before the library is closed; after that
        // both function pointers are dangling.
        stop_();
        platform::CloseLibrary(library_);
    }


    static std::string dir_;
    platform::LibraryHandle library_ = nullptr;
    ExtDoModalFn doModal_ = nullptr;
    ExtStopFn stop_ = nullptr;
    testing::SentinelRecord record_;
};

std::string LoginComponent::dir_;

// The steps are handed to Script before doModal_, since that call holds this thread until the
// login has ended.
TEST_F(LoginComponent, WrongPasswordIsToldAndTheOperatorTriesAgain)
{
    QString shownAfterWrong;
    bool stillOpen = false;
    Script({
        [] { return Type(QStringLiteral("张三"), QStringLiteral("wrong")); },
        [&] {
            auto* message = Child<QLabel>(QStringLiteral("提示"));
            if (message == nullptr || message->text().isEmpty())
                return false;
            shownAfterWrong = message->text();
            // The wrong password was typed in the step before, so an empty edit here means the
            // refusal cleared it and the window is still up.
            stillOpen = Child<QLineEdit>(QStringLiteral("密码"))->text().isEmpty();
            return true;
        },
        [] { return Type(QStringLiteral("张三"), QStringLiteral("right one")); },
    });
    EXPECT_NE(doModal_(&record_.record), 0);
    EXPECT_TRUE(shownAfterWrong.contains(QStringLiteral("密码错误"))) << shownAfterWrong.toStdString();
    EXPECT_TRUE(stillOpen);

    // Name and tag in the station's code page (a narrow literal is GBK here).
    record_.ExpectLoggedIn("张三", "T01", 3);
}

TEST_F(LoginComponent, CancelLeavesTheRecordAlone)
{
    Script({
        [] {
            auto* cancel = Child<QPushButton>(QStringLiteral("取消"));
            if (cancel == nullptr)
                return false;
            // With a name already typed, the test also shows that input given before a cancel does
            // not reach the record.
            Child<QLineEdit>(QStringLiteral("操作员"))->setText(QStringLiteral("张三"));
            cancel->click();
            return true;
        },
    });
    EXPECT_EQ(doModal_(&record_.record), 0);
    EXPECT_TRUE(record_.Untouched());
}

TEST_F(LoginComponent, UnusableOperatorFileIsExplainedAndCancels)
{
    struct Case {
        std::string content;  // empty: no file at all
        QString says;
    };
    for (const Case& c : {Case{"[Operator]\nName=x\nbroken line\n", QStringLiteral("损坏")},
                          Case{"", QStringLiteral("找不到")}}) {
        const std::string file = dir_ + "/other.ini";
        // The first case leaves its broken file behind; without this removal the second case would
        // find that file instead of none.
        std::remove(file.c_str());
        if (!c.content.empty())
            std::ofstream(file) << c.content;
        ::setenv("NIMLA_OPERATOR_FILE", file.c_str(), 1);
        QString text;
        Script({
            [&] {
                // The cast gives null for no modal widget and for one of another type, so the step
                // goes on only with a message box.
                auto* box = qobject_cast<QMessageBox*>(Modal());
                if (box == nullptr)
                    return false;
                text = box->text();
                box->accept();
                return true;
            },
        });
        EXPECT_EQ(doModal_(&record_.record), 0);
        EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
        EXPECT_TRUE(record_.Untouched());
    }
}

}  // namespace
}  // namespace nimla::station
