/*
 * Derives a repeatable CLSID from a class identifier and formats CLSIDs as text. The namespace
 * bytes and the identifier are hashed together with Windows' SHA-1, and the first 16 of the 20
 * digest bytes become the GUID once version and variant are stamped in.
 */
#include "quendra_sim/com/name_uuid.h"

#include <bcrypt.h>
#include <windows.h>

#include <array>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "platform/win32/unique_any.h"

namespace quendra_sim::com {
namespace {

using Sha1 = std::array<unsigned char, 20>;

// Part of each hash, so changing a byte changes every derived CLSID.
constexpr std::array<unsigned char, 16> kNamespace = {0xaa, 0x75, 0xc5, 0x68, 0xd1, 0x24, 0x48, 0x12,
                                                      0xa8, 0xd1, 0x6e, 0xa7, 0x25, 0x13, 0xc1, 0x55};

void closeAlgorithm(BCRYPT_ALG_HANDLE algorithm) noexcept { BCryptCloseAlgorithmProvider(algorithm, 0); }
using unique_algorithm = platform::win32::unique_any<BCRYPT_ALG_HANDLE, closeAlgorithm>;

Sha1 sha1(std::vector<unsigned char> input)
{
    unique_algorithm algorithm;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(algorithm.put(), BCRYPT_SHA1_ALGORITHM, nullptr, 0)))
        throw std::runtime_error("SHA-1 is not available");
    Sha1 digest{};
    if (!BCRYPT_SUCCESS(BCryptHash(algorithm.get(), nullptr, 0, input.data(), static_cast<ULONG>(input.size()),
                                   digest.data(), static_cast<ULONG>(digest.size()))))
        throw std::runtime_error("SHA-1 failed");
    return digest;
}

// Takes the most significant byte first: 0x12, 0x34 gives 0x1234. At most 4 bytes fit, as unsigned
// long has 32 bits on Windows.
unsigned long bigEndian(const unsigned char* bytes, int count)
{
    unsigned long value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

}  // namespace

GUID classIdUuid(std::string_view classId)
{
    std::vector<unsigned char> input(kNamespace.begin(), kNamespace.end());
    input.insert(input.end(), classId.begin(), classId.end());
    Sha1 bytes = sha1(std::move(input));
    // The high four bits become 5 and the low four stay: 0xAB turns into 0x5B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x50);  // version 5
    // The top two bits become binary 10: 0xFF turns into 0xBF.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    GUID guid{};
    // A GUID's first three fields are native integers, so they are assembled from big-endian
    // bytes; a plain memory copy would reverse them in the printed text. The last eight are bytes
    // in both forms.
    guid.Data1 = bigEndian(&bytes[0], 4);
    guid.Data2 = static_cast<unsigned short>(bigEndian(&bytes[4], 2));
    guid.Data3 = static_cast<unsigned short>(bigEndian(&bytes[6], 2));
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = bytes[static_cast<std::size_t>(8 + i)];
    return guid;
}

std::string guidText(const GUID& guid)
{
    // The text has 38 characters, and 39 with its terminator.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return buffer;
}

}  // namespace quendra_sim::com
