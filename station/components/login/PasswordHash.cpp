/*
 * Turns a password and a random salt into one line of hash text, and checks a password by taking
 * such a text apart and deriving the key again with the salt, rounds and key length found in it.
 * WellFormedHash picks a strict parser by the text's prefix, and CheckPassword runs it first, so
 * no malformed text reaches the key derivation. An argon2id text is checked only for its form
 * here; the password comparison is left to system_hash.
 */
#include "station/components/login/PasswordHash.h"

#include <string_view>
#include <vector>

namespace nimla::station {

namespace {

constexpr std::string_view kPbkdf2Prefix = "$pbkdf2-sha256$i=";
constexpr std::string_view kArgon2idPrefix = "$argon2id$v=19$m=";
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kKeySize = 32;
// Longer than any hash either scheme writes; a longer text is something else.
constexpr std::size_t kMaxHashText = 200;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for other characters, '=' included, so padded base64 is refused.
int Sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Three bytes become four characters; one or two bytes left over become two or three. The 16-byte
// salt takes 22 characters, the 32-byte key 43.
std::string Base64(const unsigned char* data, std::size_t size)
{
    std::string out;
    for (std::size_t i = 0; i < size; i += 3) {
        // Absent bytes count as zero, which gives the zero low bits that FromBase64 insists on.
        const unsigned n = (data[i] << 16) | (i + 1 < size ? data[i + 1] << 8 : 0) | (i + 2 < size ? data[i + 2] : 0);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        if (i + 1 < size)
            out += kAlphabet[(n >> 6) & 63];
        if (i + 2 < size)
            out += kAlphabet[n & 63];
    }
    return out;
}

// Unpadded base64 in its one canonical spelling (unused low bits zero), so
// that one hash has exactly one text.
bool FromBase64(std::string_view text, std::vector<unsigned char>& out)
{
    out.clear();
    // One character beyond a multiple of four holds six bits, too few for a byte.
    if (text.empty() || text.size() % 4 == 1)
        return false;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        const int v = Sextet(c);
        if (v < 0)
            return false;
        // Bits of finished bytes are left to shift out at the top; only the low count bits still
        // matter.
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<unsigned char>((bits >> count) & 0xFF));
        }
    }
    // "QQ" gives 12 bits: the byte 65 and four zero bits over, accepted. "QR" gives the same byte
    // with 0001 over, refused.
    return (bits & ((1u << count) - 1)) == 0;
}

// Digits only, no leading zero, within [low, high].
bool ReadNumber(std::string_view text, unsigned low, unsigned high, unsigned& out)
{
    // Nine digits at most, so v cannot overflow 32 bits before the range check.
    if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0'))
        return false;
    unsigned v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    if (v < low || v > high)
        return false;
    out = v;
    return true;
}

// Splits at '$'.
std::vector<std::string_view> Fields(std::string_view text)
{
    // A text that starts with '$' gives an empty first field. The views point into text, which has
    // to outlive them.
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find('$', from);
        fields.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos)
            return fields;
        from = at + 1;
    }
}

struct Pbkdf2Entry {
    unsigned iterations = 0;
    std::vector<unsigned char> salt;
    std::vector<unsigned char> key;
};

// On false, entry may be partly filled.
bool ParsePbkdf2(std::string_view hash, Pbkdf2Entry& entry)
{
    // "", "pbkdf2-sha256", "i=N", salt, key
    const std::vector<std::string_view> f = Fields(hash);
    if (f.size() != 5 || !f[0].empty() || f[1] != "pbkdf2-sha256" || f[2].substr(0, 2) != "i=")
        return false;
    return ReadNumber(f[2].substr(2), kPbkdf2MinIterations, kPbkdf2MaxIterations, entry.iterations) &&
           FromBase64(f[3], entry.salt) && entry.salt.size() >= 8 && entry.salt.size() <= 64 &&
           FromBase64(f[4], entry.key) && entry.key.size() >= 16 && entry.key.size() <= 64;
}

bool WellFormedArgon2id(std::string_view hash)
{
    // "", "argon2id", "v=19", "m=N,t=N,p=N", salt, key
    const std::vector<std::string_view> f = Fields(hash);
    if (f.size() != 6 || !f[0].empty() || f[1] != "argon2id" || f[2] != "v=19")
        return false;
    std::string_view params = f[3];
    unsigned value = 0;
    // For "m=65536,t=3,p=4" the three passes read 65536, 3 and 4, each cutting its part off the
    // front. The numbers are checked, not kept.
    for (std::string_view name : {"m=", "t=", "p="}) {
        if (params.substr(0, 2) != name)
            return false;
        const std::size_t comma = params.find(',');
        if (!ReadNumber(params.substr(2, comma == std::string_view::npos ? std::string_view::npos : comma - 2), 1,
                        0xFFFFFFFFu, value))
            return false;
        params = comma == std::string_view::npos ? std::string_view() : params.substr(comma + 1);
        // A comma has to follow m and t and must not follow p, so a missing or extra parameter
        // fails.
        if ((name == "p=") != (comma == std::string_view::npos))
            return false;
    }
    std::vector<unsigned char> bytes;
    return FromBase64(f[4], bytes) && bytes.size() >= 8 && FromBase64(f[5], bytes) && bytes.size() >= 12;
}

}  // namespace

bool WellFormedHash(const std::string& hash)
{
    if (hash.size() > kMaxHashText)
        return false;
    Pbkdf2Entry entry;
    if (hash.rfind(kPbkdf2Prefix, 0) == 0)
        return ParsePbkdf2(hash, entry);
    if (hash.rfind(kArgon2idPrefix, 0) == 0)
        return WellFormedArgon2id(hash);
    return false;
}

PasswordCheck CheckPassword(const std::string& hash, const std::string& password)
{
    if (!WellFormedHash(hash))
        return PasswordCheck::Malformed;
    // Argon2id branches off before the empty-password test below, so for an empty password the
    // answer is the one system_hash gives.
    if (hash.rfind(kArgon2idPrefix, 0) == 0)
        return system_hash::CheckArgon2id(hash, password);
    // No entry is ever made for an empty password (the operator file refuses
    // one), and not every system's key derivation takes an empty secret.
    if (password.empty())
        return PasswordCheck::Mismatch;
    Pbkdf2Entry entry;
    // Cannot fail here: WellFormedHash has already run the same parse on this text.
    ParsePbkdf2(hash, entry);
    // The key is derived at the stored key's length, so both buffers hold key.size() bytes when
    // compared.
    std::vector<unsigned char> key(entry.key.size());
    if (!system_hash::Pbkdf2Sha256(password, entry.salt.data(), entry.salt.size(), entry.iterations, key.data(),
                                   key.size()))
        return PasswordCheck::Unavailable;
    return system_hash::SameBytes(key.data(), entry.key.data(), key.size()) ? PasswordCheck::Match
                                                                            : PasswordCheck::Mismatch;
}

std::string HashPassword(const std::string& password, unsigned iterations)
{
    // The same bounds ParsePbkdf2 applies, so a count written here is accepted when read back.
    if (iterations < kPbkdf2MinIterations || iterations > kPbkdf2MaxIterations)
        return std::string();
    unsigned char salt[kSaltSize];
    unsigned char key[kKeySize];
    // A fresh salt for each hash gives equal passwords different texts.
    if (!RandomBytes(salt, sizeof salt) ||
        !system_hash::Pbkdf2Sha256(password, salt, sizeof salt, iterations, key, sizeof key))
        return std::string();
    return std::string(kPbkdf2Prefix) + std::to_string(iterations) + "$" + Base64(salt, sizeof salt) + "$" +
           Base64(key, sizeof key);
}

}  // namespace nimla::station
