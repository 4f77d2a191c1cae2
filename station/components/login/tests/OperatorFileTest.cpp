// The operator file: salted hashes in, verification out, and every way a file
// can be unusable reported as such.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "station/components/login/OperatorFile.h"

namespace nimla::station {
namespace {

class OperatorFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/nimla-operators-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        file_ = dir_ + "/operators.ini";
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string Read() const
    {
        std::ifstream in(file_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Write(const std::string& text) const { std::ofstream(file_, std::ios::binary) << text; }

    std::string dir_;
    std::string file_;
};

TEST_F(OperatorFileTest, StoredPasswordsVerifyAndAreNeverKeptInTheClear)
{
    std::string problem;
    ASSERT_TRUE(OperatorFile::Store(file_, "demo", "D01", 3, "Sesame-Open-42", problem)) << problem;
    ASSERT_TRUE(OperatorFile::Store(file_, "second", "S02", 1, "Sesame-Open-42", problem)) << problem;

    const std::string text = Read();
    EXPECT_EQ(text.find("Sesame"), std::string::npos);
    std::vector<OperatorEntry> operators;
    ASSERT_EQ(OperatorFile::Load(file_, operators, problem), OperatorFile::Status::Ok) << problem;
    ASSERT_EQ(operators.size(), 2u);
    // Same password, different salt.
    EXPECT_NE(operators[0].hash, operators[1].hash);
    EXPECT_EQ(operators[0].hash.rfind("$argon2id$", 0), 0u);

    OperatorEntry who;
    EXPECT_EQ(OperatorFile::Verify(file_, "demo", "Sesame-Open-42", who, problem), OperatorFile::Check::LoggedIn);
    EXPECT_EQ(who.tag, "D01");
    EXPECT_EQ(who.rights, 3);
    EXPECT_EQ(OperatorFile::Verify(file_, "demo", "sesame-open-42", who, problem), OperatorFile::Check::Refused);
    EXPECT_EQ(OperatorFile::Verify(file_, "demo", "", who, problem), OperatorFile::Check::Refused);
    EXPECT_EQ(OperatorFile::Verify(file_, "nobody", "Sesame-Open-42", who, problem), OperatorFile::Check::Refused);

    // Storing an existing name gives it a new password; the old one stops working.
    ASSERT_TRUE(OperatorFile::Store(file_, "demo", "D09", 2, "another one", problem)) << problem;
    EXPECT_EQ(OperatorFile::Verify(file_, "demo", "Sesame-Open-42", who, problem), OperatorFile::Check::Refused);
    EXPECT_EQ(OperatorFile::Verify(file_, "demo", "another one", who, problem), OperatorFile::Check::LoggedIn);
    EXPECT_EQ(who.tag, "D09");
    EXPECT_EQ(OperatorFile::Load(file_, operators, problem), OperatorFile::Status::Ok);
    EXPECT_EQ(operators.size(), 2u);
}

TEST_F(OperatorFileTest, StoreRefusesWhatWouldBreakTheFile)
{
    std::string problem;
    EXPECT_FALSE(OperatorFile::Store(file_, "", "T", 1, "pw", problem));
    EXPECT_FALSE(OperatorFile::Store(file_, "two\nlines", "T", 1, "pw", problem));
    EXPECT_FALSE(OperatorFile::Store(file_, "a=b", "T", 1, "pw", problem));
    EXPECT_FALSE(OperatorFile::Store(file_, "demo", "T\r", 1, "pw", problem));
    EXPECT_FALSE(OperatorFile::Store(file_, "demo", "T", 1, "", problem));
    EXPECT_FALSE(OperatorFile::Store(dir_ + "/no/such/dir/operators.ini", "demo", "T", 1, "pw", problem));

    // A corrupt file is left exactly as it was.
    const std::string corrupt = "[Operator]\nName=demo\nthis is not a key\n";
    Write(corrupt);
    EXPECT_FALSE(OperatorFile::Store(file_, "demo", "T", 1, "pw", problem));
    EXPECT_EQ(Read(), corrupt);
}

TEST_F(OperatorFileTest, GeneratedPasswordsDiffer)
{
    const std::string a = OperatorFile::GeneratePassword();
    const std::string b = OperatorFile::GeneratePassword();
    EXPECT_EQ(a.size(), 12u);
    EXPECT_NE(a, b);
}

struct BadFile {
    const char* name;
    const char* text;
    OperatorFile::Status status;
    const char* problemPart;
};

void PrintTo(const BadFile& c, std::ostream* os)
{
    *os << c.name;
}

class OperatorFileBad : public OperatorFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(OperatorFileBad, IsReportedNotGuessed)
{
    Write(GetParam().text);
    std::vector<OperatorEntry> operators;
    std::string problem;
    EXPECT_EQ(OperatorFile::Load(file_, operators, problem), GetParam().status);
    EXPECT_TRUE(operators.empty());
    EXPECT_NE(problem.find(GetParam().problemPart), std::string::npos) << problem;
    OperatorEntry who;
    EXPECT_EQ(OperatorFile::Verify(file_, "demo", "pw", who, problem), OperatorFile::Check::Corrupt);
}

#define HASH "$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$aGFzaA"

INSTANTIATE_TEST_SUITE_P(
    Cases, OperatorFileBad,
    ::testing::Values(
        BadFile{"Garbage", "\x01\x02\xff binary\n", OperatorFile::Status::Corrupt, "line 1: not a key=value line"},
        BadFile{"KeyOutsideSection", "Name=demo\n", OperatorFile::Status::Corrupt, "outside"},
        BadFile{"UnknownSection", "[Users]\nName=demo\n", OperatorFile::Status::Corrupt, "unknown section [Users]"},
        BadFile{"UnknownKey", "[Operator]\nName=demo\nPassword=secret\n", OperatorFile::Status::Corrupt,
                "unknown key Password"},
        BadFile{"MissingHash", "[Operator]\nName=demo\nTag=D\nRights=3\n", OperatorFile::Status::Corrupt, "no Hash"},
        BadFile{"MissingRights", "[Operator]\nName=demo\nHash=" HASH "\n", OperatorFile::Status::Corrupt, "no Rights"},
        BadFile{"RightsNotANumber", "[Operator]\nName=demo\nRights=3x\nHash=" HASH "\n",
                OperatorFile::Status::Corrupt, "line 3: Rights"},
        BadFile{"HashInTheClear", "[Operator]\nName=demo\nRights=3\nHash=pw\n", OperatorFile::Status::Corrupt,
                "not a password hash"},
        BadFile{"NameTwice",
                "[Operator]\nName=demo\nRights=3\nHash=" HASH "\n[Operator]\nName=demo\nRights=1\nHash=" HASH "\n",
                OperatorFile::Status::Corrupt, "listed twice"},
        BadFile{"NobodyListed", "; only a comment\n\n", OperatorFile::Status::Empty, "lists no operator"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return info.param.name; });

TEST_F(OperatorFileTest, MissingFileIsNotCorrupt)
{
    std::vector<OperatorEntry> operators;
    std::string problem;
    EXPECT_EQ(OperatorFile::Load(file_, operators, problem), OperatorFile::Status::Missing);
    OperatorEntry who;
    EXPECT_EQ(OperatorFile::Verify(file_, "demo", "pw", who, problem), OperatorFile::Check::Missing);
}

TEST_F(OperatorFileTest, AddOperatorToolHashesWhatItIsGiven)
{
    const std::string tool = NIMLA_ADD_OPERATOR;
    // From standard input.
    FILE* pipe = ::popen((tool + " '" + file_ + "' demo D01 3").c_str(), "w");
    ASSERT_NE(pipe, nullptr);
    std::fputs("typed secret\n", pipe);
    EXPECT_EQ(::pclose(pipe), 0);
    // Made up and printed once.
    pipe = ::popen((tool + " --generate '" + file_ + "' second S02 1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char printed[64] = {};
    ASSERT_NE(std::fgets(printed, sizeof printed, pipe), nullptr);
    EXPECT_EQ(::pclose(pipe), 0);
    std::string generated = printed;
    ASSERT_FALSE(generated.empty());
    generated.pop_back();

    std::string problem;
    OperatorEntry who;
    EXPECT_EQ(OperatorFile::Verify(file_, "demo", "typed secret", who, problem), OperatorFile::Check::LoggedIn);
    EXPECT_EQ(OperatorFile::Verify(file_, "second", generated, who, problem), OperatorFile::Check::LoggedIn);
    EXPECT_EQ(who.rights, 1);
    const std::string text = Read();
    EXPECT_EQ(text.find("typed secret"), std::string::npos);
    EXPECT_EQ(text.find(generated), std::string::npos);
    // A wrong command line changes nothing.
    EXPECT_NE(std::system((tool + " '" + file_ + "' third T 1x < /dev/null 2>/dev/null").c_str()), 0);
    EXPECT_EQ(Read(), text);
}

}  // namespace
}  // namespace nimla::station
