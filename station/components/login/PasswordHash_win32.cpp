// PBKDF2-SHA256 and the random source from the system's cryptography API
// (CNG). Windows has no implementation of argon2id: such an entry is set
// again, never taken as a match.
#include "station/components/login/PasswordHash.h"

#include <windows.h>
#include <bcrypt.h>

namespace nimla::station {

bool RandomBytes(unsigned char* out, std::size_t size)
{
    return size <= 0xFFFFFFFFu &&
           BCRYPT_SUCCESS(BCryptGenRandom(nullptr, out, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

namespace system_hash {

bool Pbkdf2Sha256(const std::string& password, const unsigned char* salt, std::size_t saltSize, unsigned iterations,
                  unsigned char* key, std::size_t keySize)
{
    BCRYPT_ALG_HANDLE hmac = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&hmac, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                    BCRYPT_ALG_HANDLE_HMAC_FLAG)))
        return false;
    // The API takes the secret and the salt as writable pointers but only reads them.
    const NTSTATUS status = BCryptDeriveKeyPBKDF2(
        hmac, reinterpret_cast<PUCHAR>(const_cast<char*>(password.data())), static_cast<ULONG>(password.size()),
        const_cast<PUCHAR>(salt), static_cast<ULONG>(saltSize), iterations, key, static_cast<ULONG>(keySize), 0);
    BCryptCloseAlgorithmProvider(hmac, 0);
    return BCRYPT_SUCCESS(status);
}

bool SameBytes(const unsigned char* a, const unsigned char* b, std::size_t size)
{
    // volatile: the compiler may not stop at the first difference for us.
    volatile unsigned char difference = 0;
    for (std::size_t i = 0; i < size; ++i)
        difference = difference | (a[i] ^ b[i]);
    return difference == 0;
}

PasswordCheck CheckArgon2id(const std::string&, const std::string&)
{
    return PasswordCheck::Unavailable;
}

}  // namespace system_hash

}  // namespace nimla::station
