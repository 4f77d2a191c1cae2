// The operator file: salted hashes in, verification out, the same file read
// on Linux and on Windows, and every way a file can be unusable reported as
// such. Built and run on both systems (under Wine for Windows).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "station/components/login/OperatorFile.h"
#include "station/components/login/PasswordHash.h"
#include "station/components/login/tests/ScratchDir.h"

namespace nimla::station {
namespace {

#if defined(_WIN32)
// Chooses the expected column in HashScheme and the branch in the test of a moved argon2id entry;
// the other tests expect the same on both systems.
constexpr bool kArgon2idHere = false;  // no implementation on Windows
// An input that ends at once, so a command expected to fail cannot sit waiting for a password, and
// its error text stays out of the test's output.
constexpr const char* kQuietInput = " < NUL 2> NUL";
// cmd /c drops the first and the last quote of a line that starts with one.
std::string Command(const std::string& line)
{
    // For example "C:\t\add.exe" "f.ini" x would lose the quote before C: and the one after f.ini.
    // With an extra pair around the whole line, cmd drops that pair and the inner quotes survive.
    return "\"" + line + "\"";
}
#else
constexpr bool kArgon2idHere = true;
constexpr const char* kQuietInput = " < /dev/null 2>/dev/null";
// The POSIX shell takes the line with its quotes as they are, so nothing is added.
std::string Command(const std::string& line)
{
    return line;
}
#endif

// Computed once elsewhere (a maintained PBKDF2 and the Linux login's argon2id
// library), so that both systems check against the same known answers.
#define SALT "AAECAwQFBgcICQoLDA0ODw"
// The fields are the scheme, the round count, the salt and the key, each after a $. Salt and key
// are base64 without padding: 22 characters for 16 bytes and 43 characters for 32 bytes. The
// password is "Sesame-Open-42".
constexpr const char* kPbkdf2At1000 = "$pbkdf2-sha256$i=1000$" SALT "$mnne1fIdKl7JkSo2TITygp+NyVQ3z6ou5tGF6+xpak4";
// Same password and salt as above with one more round, which gives an entirely different key.
constexpr const char* kPbkdf2At1001 = "$pbkdf2-sha256$i=1001$" SALT "$nWVi5FTLLBMsFThr811ukboaIYjAWNURrGaX0ZjQtLQ";
// The key computed at 1000 rounds, the text saying 1001.
constexpr const char* kPbkdf2CountChanged =
    "$pbkdf2-sha256$i=1001$" SALT "$mnne1fIdKl7JkSo2TITygp+NyVQ3z6ou5tGF6+xpak4";
// u8"密码-张三": the password is hashed as UTF-8 on both systems.
constexpr const char* kPbkdf2Chinese = "$pbkdf2-sha256$i=1000$" SALT "$hNNRVR+4tzYLEo/eOyRY2IDGUp3y+GEkR4rnyzMVi3g";
// The standard argon2 text form: m is the memory in KiB (65536 is 64 MiB), t the passes and p the
// lanes. It belongs to the password "Legacy-Pass-7".
constexpr const char* kArgon2id =
    "$argon2id$v=19$m=65536,t=2,p=1$u1ZZZTIlgeZIP8unBQXXhw$X/3q4q58vIwWejQZaHTsOojmPmED0UsrgnrEQICPjuk";

// Copies the bytes of a u8 literal unchanged. Tests use it wherever the text must be UTF-8, since
// a narrow literal is GBK here.
std::string Utf8(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}

// Gives each test a scratch directory and the path of an operator file in it. The file itself is
// not created: a test starts without one until it calls Write or Store.
class OperatorFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch_.Made());
        dir_ = scratch_.Path();
        file_ = scratch_.File("operators.ini");
    }

    // Binary mode, so that comparisons see the exact bytes, line endings included. A file that
    // cannot be opened reads as an empty string.
    std::string Read() const
    {
        std::ifstream in(file_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Binary mode keeps \n from becoming \r\n on Windows. The temporary stream is closed at the
    // end of the statement, so a Load right after it sees the whole text.
    void Write(const std::string& text) const { std::ofstream(file_, std::ios::binary) << text; }

    testing::ScratchDir scratch_;
    std::string dir_;
    std::string file_;
};

TEST_F(OperatorFileTest, StoredPasswordsVerifyAndAreNeverKeptInTheClear)
{
    std::string problem;
    ASSERT_TRUE(OperatorFile::Store(file_, "demo", "D01", 3, "Sesame-Open-42", problem, kPbkdf2MinIterations))
        << problem;
    ASSERT_TRUE(OperatorFile::Store(file_, "second", "S02", 1, "Sesame-Open-42", problem, kPbkdf2MinIterations))
        << problem;

    const std::string text = Read();
    // Looks for a piece of the password, so that a part of it left in the file would be noticed
    // too.
    EXPECT_EQ(text.find("Sesame"), std::string::npos);
    std::vector<OperatorEntry> operators;
    ASSERT_EQ(OperatorFile::Load(file_, operators, problem), OperatorFile::Status::Ok) << problem;
    ASSERT_EQ(operators.size(), 2u);
    // Same password, different salt.
    EXPECT_NE(operators[0].hash, operators[1].hash);
    // rfind with position 0 can match only at the very start, which makes this a test for the
    // prefix. The 1000 is the minimum count passed to Store above.
    EXPECT_EQ(operators[0].hash.rfind("$pbkdf2-sha256$i=1000$", 0), 0u);

    OperatorEntry who;
    EXPECT_EQ(OperatorFile::Verify(file_, "demo", "Sesame-Open-42", who, problem), OperatorFile::Check::LoggedIn);
    EXPECT_EQ(who.tag, "D01");
    EXPECT_EQ(who.rights, 3);
    // A password that differs only in case, an empty one and an unknown name all give the same
    // Refused, so the result does not tell which of the two fields was wrong.
    EXPECT_EQ(OperatorFile::Verify(file_, "demo", "sesame-open-42", who, problem), OperatorFile::Check::Refused);
    EXPECT_EQ(OperatorFile::Verify(file_, "demo", "", who, problem), OperatorFile::Check::Refused);
    EXPECT_EQ(OperatorFile::Verify(file_, "nobody", "Sesame-Open-42", who, problem), OperatorFile::Check::Refused);

    // Storing an existing name gives it a new password; the old one stops working.
    ASSERT_TRUE(OperatorFile::Store(file_, "demo", "D09", 2, "another one", problem, kPbkdf2MinIterations)) << problem;
    EXPECT_EQ(OperatorFile::Verify(file_, "demo", "Sesame-Open-42", who, problem), OperatorFile::Check::Refused);
    EXPECT_EQ(OperatorFile::Verify(file_, "demo", "another one", who, problem), OperatorFile::Check::LoggedIn);
    EXPECT_EQ(who.tag, "D09");
    // Still two operators: Store replaced the entry for demo. A second entry of that name would
    // have made the file corrupt, as the NameTwice case below shows.
    EXPECT_EQ(OperatorFile::Load(file_, operators, problem), OperatorFile::Status::Ok);
    EXPECT_EQ(operators.size(), 2u);
}

// A line break inside a name or tag would start a new line in the file, and an = would blur where
// the key ends. Store also refuses an empty name, an empty password and a path whose directories
// do not exist.
TEST_F(OperatorFileTest, StoreRefusesWhatWouldBreakTheFile)
{
    std::string problem;
    EXPECT_FALSE(OperatorFile::Store(file_, "", "T", 1, "pw", problem));
    EXPECT_FALSE(OperatorFile::Store(file_, "two\nlines", "T", 1, "pw", problem));
    EXPECT_FALSE(OperatorFile::Store(file_, "a=b", "T", 1, "pw", problem));
    EXPECT_FALSE(OperatorFile::Store(file_, "demo", "T\r", 1, "pw", problem));
    EXPECT_FALSE(OperatorFile::Store(file_, "demo", "T", 1, "", problem));
    EXPECT_FALSE(
        OperatorFile::Store(dir_ + "/no/such/dir/operators.ini", "demo", "T", 1, "pw", problem, kPbkdf2MinIterations));

    // A corrupt file is left exactly as it was.
    const std::string corrupt = "[Operator]\nName=demo\nthis is not a key\n";
    // The third line has no =, so the file cannot be read. Had Store written back only what it
    // understood, the rest of the file would be lost.
    Write(corrupt);
    EXPECT_FALSE(OperatorFile::Store(file_, "demo", "T", 1, "pw", problem));
    EXPECT_EQ(Read(), corrupt);
}

// Two passwords prove nothing about how random they are; the comparison catches a generator that
// gives the same result again.
TEST_F(OperatorFileTest, GeneratedPasswordsDiffer)
{
    const std::string a = OperatorFile::GeneratePassword();
    const std::string b = OperatorFile::GeneratePassword();
    EXPECT_EQ(a.size(), 12u);
    EXPECT_NE(a, b);
}

// One unusable file. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores; problemPart is only a piece of the expected message.
struct BadFile {
    const char* name;
    const char* text;
    OperatorFile::Status status;
    const char* problemPart;
};

// GoogleTest finds this overload by the argument's type and prints the case's name; without it, it
// would print the struct's raw bytes.
void PrintTo(const BadFile& c, std::ostream* os)
{
    *os << c.name;
}

// Takes the parameter through WithParamInterface, since TestWithParam would bring in a second
// ::testing::Test base next to the one from OperatorFileTest.
class OperatorFileBad : public OperatorFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(OperatorFileBad, IsReportedNotGuessed)
{
    Write(GetParam().text);
    std::vector<OperatorEntry> operators;
    std::string problem;
    EXPECT_EQ(OperatorFile::Load(file_, operators, problem), GetParam().status);
    // Nothing half read is handed out: in NameTwice the first entry is complete by itself, and the
    // list must still be empty.
    EXPECT_TRUE(operators.empty());
    EXPECT_NE(problem.find(GetParam().problemPart), std::string::npos) << problem;
    OperatorEntry who;
    // Verify has no separate answer for a file without operators: NobodyListed is Empty to Load
    // but Corrupt here.
    EXPECT_EQ(OperatorFile::Verify(file_, "demo", "pw", who, problem), OperatorFile::Check::Corrupt);
}

// A macro because the cases below join it with the text around it, which works only for literals
// and not for the kPbkdf2At1000 constant with the same text.
#define HASH "$pbkdf2-sha256$i=1000$" SALT "$mnne1fIdKl7JkSo2TITygp+NyVQ3z6ou5tGF6+xpak4"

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

// Nothing is written first. Load and Verify must both keep a missing file apart from a corrupt
// one, because the login tells the operator a different thing for each.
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
    std::string tool = NIMLA_ADD_OPERATOR;
#if defined(_WIN32)
    // cmd expects backslashes in a program's path; a forward slash can be taken for the start of a
    // switch.
    for (char& c : tool)
        if (c == '/')
            c = '\\';
#endif
    // The quotes keep a path with spaces together as one argument.
    tool = "\"" + tool + "\"";
    const std::string file = "\"" + file_ + "\"";
    // From standard input; name and password in the system's own code page
    // (GBK on Windows: a narrow literal is GBK here), the file in UTF-8.
#if defined(_WIN32)
    const std::string typedName = "张三";
    const std::string typedPassword = "密码 typed secret";
#else
    const std::string typedName = Utf8(u8"张三");
    const std::string typedPassword = Utf8(u8"密码 typed secret");
#endif
    FILE* pipe = ::popen(Command(tool + " " + file + " " + typedName + " D01 3").c_str(), "w");
    ASSERT_NE(pipe, nullptr);
    // The newline ends the input line and is not part of the password: the Verify below passes the
    // text without it and must be let in.
    std::fputs((typedPassword + "\n").c_str(), pipe);
    // pclose closes the pipe, which ends the tool's input, then waits for the tool. The file is
    // therefore complete before the next command changes it.
    EXPECT_EQ(::pclose(pipe), 0);
    // Made up and printed once.
    pipe = ::popen(Command(tool + " --generate " + file + " second S02 1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char printed[64] = {};
    ASSERT_NE(std::fgets(printed, sizeof printed, pipe), nullptr);
    EXPECT_EQ(::pclose(pipe), 0);
    std::string generated = printed;
    ASSERT_FALSE(generated.empty());
    // fgets keeps the line ending, which may be \n or \r\n; left on, it would count as part of the
    // password in the Verify below.
    while (!generated.empty() && (generated.back() == '\n' || generated.back() == '\r'))
        generated.pop_back();

    std::string problem;
    OperatorEntry who;
    // On Windows name and password were typed in GBK, so finding them here as UTF-8 shows that the
    // tool converted both.
    EXPECT_EQ(OperatorFile::Verify(file_, Utf8(u8"张三"), Utf8(u8"密码 typed secret"), who, problem),
              OperatorFile::Check::LoggedIn);
    EXPECT_EQ(OperatorFile::Verify(file_, "second", generated, who, problem), OperatorFile::Check::LoggedIn);
    EXPECT_EQ(who.rights, 1);
    const std::string text = Read();
    // Only the ASCII part is searched for: its bytes are the same in GBK and UTF-8, so the
    // password would be found in either encoding.
    EXPECT_EQ(text.find("typed secret"), std::string::npos);
    EXPECT_EQ(text.find(generated), std::string::npos);
    // A wrong command line changes nothing.
    EXPECT_NE(std::system(Command(tool + " " + file + " third T 1x" + kQuietInput).c_str()), 0);
    // Rights of 1x is not a number, so the command must fail, and the file must be the same byte
    // for byte, without an entry for third.
    EXPECT_EQ(Read(), text);
}

// --- the hash schemes -------------------------------------------------------

struct SchemeCase {
    const char* name;
    const char* hash;
    std::string password;
    // The result expected on each system. The two differ only for the argon2id entries, which
    // Windows cannot check.
    PasswordCheck linux;
    PasswordCheck windows;
};

void PrintTo(const SchemeCase& c, std::ostream* os)
{
    *os << c.name;
}

class HashScheme : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(HashScheme, ChecksThePasswordOrSaysItCannot)
{
    const SchemeCase& c = GetParam();
    // The form of a hash is judged apart from the ability to compute it: an argon2id entry is well
    // formed on Windows too, where checking it gives Unavailable.
    EXPECT_TRUE(WellFormedHash(c.hash));
    EXPECT_EQ(CheckPassword(c.hash, c.password), kArgon2idHere ? c.linux : c.windows);
}

using PC = PasswordCheck;
// Pbkdf2Wrong differs from the right password only in the case of its first letter. Argon2idWrong
// expects Unavailable on Windows, not Mismatch, because no comparison takes place there.
INSTANTIATE_TEST_SUITE_P(
    Known, HashScheme,
    ::testing::Values(
        SchemeCase{"Pbkdf2Right", kPbkdf2At1000, "Sesame-Open-42", PC::Match, PC::Match},
        SchemeCase{"Pbkdf2Wrong", kPbkdf2At1000, "sesame-Open-42", PC::Mismatch, PC::Mismatch},
        SchemeCase{"Pbkdf2Empty", kPbkdf2At1000, "", PC::Mismatch, PC::Mismatch},
        SchemeCase{"Pbkdf2OtherCount", kPbkdf2At1001, "Sesame-Open-42", PC::Match, PC::Match},
        // The rounds are the entry's: the same key under another count is no match.
        SchemeCase{"Pbkdf2CountIsRead", kPbkdf2CountChanged, "Sesame-Open-42", PC::Mismatch, PC::Mismatch},
        SchemeCase{"Pbkdf2Utf8", kPbkdf2Chinese, Utf8(u8"密码-张三"), PC::Match, PC::Match},
        SchemeCase{"Pbkdf2NotGbk", kPbkdf2Chinese, "密码-张三" /* GBK here */, PC::Mismatch, PC::Mismatch},
        SchemeCase{"Argon2idRight", kArgon2id, "Legacy-Pass-7", PC::Match, PC::Unavailable},
        SchemeCase{"Argon2idWrong", kArgon2id, "legacy-pass-7", PC::Mismatch, PC::Unavailable}),
    [](const ::testing::TestParamInfo<SchemeCase>& info) { return info.param.name; });

struct MalformedCase {
    const char* name;
    const char* hash;
};

void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.name;
}

// Built on OperatorFileTest because each malformed hash is tried twice: directly, and as the Hash
// of an entry in a file.
class MalformedHash : public OperatorFileTest, public ::testing::WithParamInterface<MalformedCase> {};

// Not a match, and a file holding one is corrupt on either system.
TEST_P(MalformedHash, IsNeverAMatchAndMakesTheFileCorrupt)
{
    const char* hash = GetParam().hash;
    EXPECT_FALSE(WellFormedHash(hash));
    // Malformed is kept apart from Mismatch, so damaged text is not mistaken for a wrong password.
    EXPECT_EQ(CheckPassword(hash, "Sesame-Open-42"), PasswordCheck::Malformed);
    // The rest of the entry is valid, so the hash alone can be what makes Load fail.
    Write(std::string("[Operator]\nName=demo\nRights=1\nHash=") + hash + "\n");
    std::vector<OperatorEntry> operators;
    std::string problem;
    EXPECT_EQ(OperatorFile::Load(file_, operators, problem), OperatorFile::Status::Corrupt);
    EXPECT_NE(problem.find("not a password hash"), std::string::npos) << problem;
}

// The pieces of a valid PBKDF2 and a valid argon2id hash, so that a case can spoil one part and
// keep the others. A2TAIL begins with its own $, which leaves just the parameters to fill in
// between.
#define KEY "mnne1fIdKl7JkSo2TITygp+NyVQ3z6ou5tGF6+xpak4"
#define A2 "$argon2id$v=19$"
#define A2TAIL "$u1ZZZTIlgeZIP8unBQXXhw$X/3q4q58vIwWejQZaHTsOojmPmED0UsrgnrEQICPjuk"
// A value may be spelled in only one way. In Pbkdf2LooseBits, 22 characters carry 132 bits, of
// which the salt uses 128; changing the last w to x sets one of the four spare bits, so the same
// salt would have a second spelling. A leading zero and padding are refused likewise.
// Pbkdf2KeyTooShort has 15 characters, enough for 11 bytes instead of 32, and 999 rounds is one
// below the minimum.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedHash,
    ::testing::Values(MalformedCase{"Pbkdf2NoKey", "$pbkdf2-sha256$i=1000$" SALT},
                      MalformedCase{"Pbkdf2ExtraField", "$pbkdf2-sha256$i=1000$" SALT "$" KEY "$x"},
                      MalformedCase{"Pbkdf2NoCount", "$pbkdf2-sha256$" SALT "$" KEY},
                      MalformedCase{"Pbkdf2CountNotANumber", "$pbkdf2-sha256$i=1e5$" SALT "$" KEY},
                      MalformedCase{"Pbkdf2CountLeadingZero", "$pbkdf2-sha256$i=01000$" SALT "$" KEY},
                      MalformedCase{"Pbkdf2CountTooLow", "$pbkdf2-sha256$i=999$" SALT "$" KEY},
                      MalformedCase{"Pbkdf2CountTooHigh", "$pbkdf2-sha256$i=20000001$" SALT "$" KEY},
                      MalformedCase{"Pbkdf2SaltNotBase64", "$pbkdf2-sha256$i=1000$AAECAwQFBgc!CQoLDA0ODw$" KEY},
                      MalformedCase{"Pbkdf2Padded", "$pbkdf2-sha256$i=1000$" SALT "==$" KEY},
                      MalformedCase{"Pbkdf2LooseBits", "$pbkdf2-sha256$i=1000$AAECAwQFBgcICQoLDA0ODx$" KEY},
                      MalformedCase{"Pbkdf2KeyTooShort", "$pbkdf2-sha256$i=1000$" SALT "$mnne1fIdKl7JkSo"},
                      MalformedCase{"Pbkdf2OtherDigest", "$pbkdf2-sha1$i=1000$" SALT "$" KEY},
                      MalformedCase{"Argon2idOtherVersion", "$argon2id$v=16$m=65536,t=2,p=1" A2TAIL},
                      MalformedCase{"Argon2idNoLanes", A2 "m=65536,t=2" A2TAIL},
                      MalformedCase{"Argon2idParameterOrder", A2 "t=2,m=65536,p=1" A2TAIL},
                      MalformedCase{"Argon2idMemoryNotANumber", A2 "m=64k,t=2,p=1" A2TAIL},
                      MalformedCase{"Argon2idNoKey", A2 "m=65536,t=2,p=1$u1ZZZTIlgeZIP8unBQXXhw"},
                      MalformedCase{"UnknownScheme", "$scrypt$ln=16,r=8,p=1$" SALT "$" KEY},
                      MalformedCase{"TooLong", "$pbkdf2-sha256$i=1000$" SALT SALT SALT SALT SALT SALT SALT SALT
                                               "$" KEY KEY KEY}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

TEST(NewHash, NamesItsSchemeAndCountAndGetsAFreshSalt)
{
    const std::string a = HashPassword("Sesame-Open-42");
    // No count was passed, so this pins the default at 600000 rounds; the hashes below use the
    // minimum to keep the test quick.
    EXPECT_EQ(a.rfind("$pbkdf2-sha256$i=600000$", 0), 0u) << a;
    EXPECT_TRUE(WellFormedHash(a));
    EXPECT_EQ(CheckPassword(a, "Sesame-Open-42"), PasswordCheck::Match);
    // Salt and key differ for the same password.
    const std::string b = HashPassword("Sesame-Open-42", kPbkdf2MinIterations);
    const std::string c = HashPassword("Sesame-Open-42", kPbkdf2MinIterations);
    // Up to the last $ the text holds scheme, count and salt. The first two are equal in b and c,
    // so a difference here must come from the salt; the line below compares the keys.
    EXPECT_NE(b.substr(0, b.rfind('$')), c.substr(0, c.rfind('$')));
    EXPECT_NE(b.substr(b.rfind('$')), c.substr(c.rfind('$')));
    EXPECT_EQ(CheckPassword(b, "Sesame-Open-43"), PasswordCheck::Mismatch);
    // Only counts a reader takes back.
    EXPECT_EQ(HashPassword("pw", kPbkdf2MinIterations - 1), "");
    // One round beyond either limit gives an empty string instead of a hash.
    EXPECT_EQ(HashPassword("pw", kPbkdf2MaxIterations + 1), "");
}

// --- one file, both systems ---------------------------------------------------

struct MovedFile {
    const char* label;
    const char* file;  // in the fixtures folder, written by nimla-add-operator on that system
    const char* name;  // UTF-8
    const char* password;
};

void PrintTo(const MovedFile& c, std::ostream* os)
{
    *os << c.label;
}

class MovedOperatorFile : public ::testing::TestWithParam<MovedFile> {};

// Both fixtures are checked on both systems, so each run reads one file from its own system and
// one from the other.
TEST_P(MovedOperatorFile, VerifiesOnTheOtherSystem)
{
    const std::string file = std::string(NIMLA_LOGIN_FIXTURES) + "/" + GetParam().file;
    OperatorEntry who;
    std::string problem;
    EXPECT_EQ(OperatorFile::Verify(file, GetParam().name, GetParam().password, who, problem),
              OperatorFile::Check::LoggedIn)
        << problem;
    EXPECT_EQ(who.tag, "T01");
    EXPECT_EQ(who.rights, 3);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MovedOperatorFile,
                         ::testing::Values(MovedFile{"Linux", "written-on-linux.ini", "linux-op", "Written on Linux 1"},
                                           MovedFile{"Windows", "written-on-windows.ini", "windows-op",
                                                     "Written on Windows 1"}),
                         [](const ::testing::TestParamInfo<MovedFile>& info) { return info.param.label; });

// An operator file from the Linux login before, moved: everyone with a hash
// this system can check logs in; an argon2id operator on Windows is told to
// have the password set again, and that entry survives other operators
// being added.
TEST_F(OperatorFileTest, Argon2idEntryLeavesTheFileUsable)
{
    // The argon2id entry stands first, so logging in as demo shows that an entry this system may
    // be unable to check does not block the ones after it.
    const std::string before = std::string("[Operator]\nName=legacy\nTag=L01\nRights=2\nHash=") + kArgon2id +
                               "\n\n[Operator]\nName=demo\nTag=D01\nRights=3\nHash=" + kPbkdf2At1000 + "\n";
    Write(before);
    OperatorEntry who;
    std::string problem;
    EXPECT_EQ(OperatorFile::Verify(file_, "demo", "Sesame-Open-42", who, problem), OperatorFile::Check::LoggedIn);
    const OperatorFile::Check legacy = OperatorFile::Verify(file_, "legacy", "Legacy-Pass-7", who, problem);
    if (kArgon2idHere) {
        EXPECT_EQ(legacy, OperatorFile::Check::LoggedIn);
        EXPECT_EQ(who.tag, "L01");
    } else {
        EXPECT_EQ(legacy, OperatorFile::Check::Unavailable);
        EXPECT_NE(problem.find("not available on this system: set the password again"), std::string::npos)
            << problem;
        // A wrong password gets the same answer as the right one above: without a check, nothing
        // can be said about either.
        EXPECT_EQ(OperatorFile::Verify(file_, "legacy", "wrong", who, problem), OperatorFile::Check::Unavailable);
    }

    ASSERT_TRUE(OperatorFile::Store(file_, "new", "N01", 1, "new one", problem, kPbkdf2MinIterations)) << problem;
    // Store writes the file anew for the added operator, and the old hash must come through
    // unchanged, even on Windows. The newline in the search makes sure nothing was added at its
    // end.
    EXPECT_NE(Read().find(std::string("Hash=") + kArgon2id + "\n"), std::string::npos);
    // Setting the password again moves the operator to the scheme both systems check.
    ASSERT_TRUE(OperatorFile::Store(file_, "legacy", "L01", 2, "Legacy-Pass-8", problem, kPbkdf2MinIterations));
    EXPECT_EQ(OperatorFile::Verify(file_, "legacy", "Legacy-Pass-8", who, problem), OperatorFile::Check::LoggedIn);
    // Only legacy had an argon2id hash, so its absence shows the old entry was replaced and not
    // left beside the new one.
    EXPECT_EQ(Read().find("$argon2id$"), std::string::npos);
}

}  // namespace
}  // namespace nimla::station
