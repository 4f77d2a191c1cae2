#pragma once
#include <cstddef>
#include <string>

// The password hashes of the operator file. Each hash text names its scheme
// in front and carries its parameters, so a file written on one system is
// read on the other:
//
//   $pbkdf2-sha256$i=600000$<salt>$<key>
//       PBKDF2 with HMAC-SHA256 over the UTF-8 password; salt and derived key
//       in base64 (standard alphabet, no padding). New entries get this
//       scheme on either system: 16 random salt bytes, a 32-byte key and
//       kPbkdf2Iterations rounds; the key's length and the rounds are read
//       back from each entry.
//   $argon2id$v=19$m=<KiB>,t=<passes>,p=<lanes>$<salt>$<key>
//       the entries the Linux login wrote before (its password library's
//       own text). Verified where that library exists (Linux); elsewhere
//       such an entry can only be set again.
//
// The key derivation and the random bytes come from the system's maintained
// implementation (PasswordHash_posix.cpp, PasswordHash_win32.cpp); the text
// around them is here.

namespace nimla::station {

inline constexpr unsigned kPbkdf2Iterations = 600000;
// Rounds an entry may name. Fewer than the lower bound is no protection; the
// upper bound keeps a damaged count from holding the login for minutes.
inline constexpr unsigned kPbkdf2MinIterations = 1000;
inline constexpr unsigned kPbkdf2MaxIterations = 20000000;

enum class PasswordCheck {
    Match,
    Mismatch,
    Unavailable,  // well formed, but its scheme cannot be checked on this system
    Malformed,
};

// True when the text is a well-formed hash of a known scheme.
bool WellFormedHash(const std::string& hash);

// The password (UTF-8) against a stored hash text; never Match for a hash
// that is not well formed or whose scheme is not available here.
PasswordCheck CheckPassword(const std::string& hash, const std::string& password);

// A new hash text of the password in the scheme new entries get; empty when
// the system cannot give random bytes or derive the key.
std::string HashPassword(const std::string& password, unsigned iterations = kPbkdf2Iterations);

// Bytes from the system's cryptographic random source.
bool RandomBytes(unsigned char* out, std::size_t size);

// The system's parts (one implementation file per system).
namespace system_hash {

bool Pbkdf2Sha256(const std::string& password, const unsigned char* salt, std::size_t saltSize, unsigned iterations,
                  unsigned char* key, std::size_t keySize);
// Compares without stopping at the first difference: the time a wrong
// password takes tells nothing about how close it came.
bool SameBytes(const unsigned char* a, const unsigned char* b, std::size_t size);
// An argon2id text already found well formed.
PasswordCheck CheckArgon2id(const std::string& hash, const std::string& password);

}  // namespace system_hash

}  // namespace nimla::station
