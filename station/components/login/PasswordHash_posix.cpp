// PBKDF2-SHA256 and the random source from OpenSSL's libcrypto; the argon2id
// entries through the password library that wrote them.
#include "station/components/login/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sodium.h>

#include <climits>

namespace nimla::station {

bool RandomBytes(unsigned char* out, std::size_t size)
{
    return size <= INT_MAX && RAND_bytes(out, static_cast<int>(size)) == 1;
}

namespace system_hash {

bool Pbkdf2Sha256(const std::string& password, const unsigned char* salt, std::size_t saltSize, unsigned iterations,
                  unsigned char* key, std::size_t keySize)
{
    if (password.size() > INT_MAX || saltSize > INT_MAX || keySize > INT_MAX || iterations > INT_MAX)
        return false;
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, static_cast<int>(saltSize),
                             static_cast<int>(iterations), EVP_sha256(), static_cast<int>(keySize), key) == 1;
}

bool SameBytes(const unsigned char* a, const unsigned char* b, std::size_t size)
{
    return CRYPTO_memcmp(a, b, size) == 0;
}

PasswordCheck CheckArgon2id(const std::string& hash, const std::string& password)
{
    if (sodium_init() < 0)
        return PasswordCheck::Unavailable;
    // The library answers "no" for a wrong password and for parameters it
    // refuses alike: either way it is no match.
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0 ? PasswordCheck::Match
                                                                                          : PasswordCheck::Mismatch;
}

}  // namespace system_hash

}  // namespace nimla::station
