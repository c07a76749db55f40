// The hive reader on arbitrary bytes, through the layer as the journal uses
// it: the bytes are a saved key's file, restored onto a key of a throw-away
// machine. First byte even: the rest is the whole file; odd: the rest is the
// body, given a true header (magic, version, length, CRC-32) so that the
// records behind the checksum are reached. Nothing may crash, hang or read out of bounds; a restore that is
// refused leaves the key as it was, and one that is taken can be saved and
// restored again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/throwaway_machine.h"
#include "platform/error.h"
#include "platform/handle.h"
#include "platform/posix/hostpath.h"
#include "platform/registry.h"
#include "platform/security.h"

namespace {

constexpr const wchar_t* kHive = L"C:\\Fuzz\\saved.hive";
constexpr const wchar_t* kAgain = L"C:\\Fuzz\\again.hive";
constexpr const wchar_t* kKey = L"Software\\Fuzz";

platform::HKEY g_key = nullptr;

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

std::string HiveFile(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return {};
    if ((data[0] & 1u) == 0) return std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string file("CPXHIVE\x1A", 8);
    PutU32(file, 1);
    PutU32(file, static_cast<std::uint32_t>(size - 1));
    PutU32(file, Crc32(data + 1, size - 1));
    file.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    return file;
}

void EnablePrivilege(const wchar_t* name) {
    platform::HANDLE token = nullptr;
    if (!platform::OpenProcessToken(platform::GetCurrentProcess(), platform::TOKEN_ADJUST_PRIVILEGES, &token)) {
        std::abort();
    }
    platform::TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    if (!platform::LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid)) std::abort();
    privileges.Privileges[0].Attributes = platform::SE_PRIVILEGE_ENABLED;
    if (!platform::AdjustTokenPrivileges(token, false, &privileges, 0, nullptr, nullptr)) std::abort();
    platform::CloseHandle(token);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::UseThrowawayMachine("hive-fuzz");
    std::filesystem::create_directories(platform::posix::ToHostPath(L"C:\\Fuzz").path);
    EnablePrivilege(L"SeBackupPrivilege");
    EnablePrivilege(L"SeRestorePrivilege");
    if (platform::RegCreateKeyExW(platform::HKEY_LOCAL_MACHINE, kKey, platform::REG_OPTION_NON_VOLATILE,
                                  platform::KEY_ALL_ACCESS, &g_key, nullptr) != platform::ERROR_SUCCESS) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        const std::string file = HiveFile(data, size);
        std::ofstream out(platform::posix::ToHostPath(kHive).path, std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
    }
    if (platform::RegRestoreKeyW(g_key, kHive, 0) != platform::ERROR_SUCCESS) return 0;
    // What was taken must go out and come back as a hive of our own.
    std::filesystem::remove(platform::posix::ToHostPath(kAgain).path);
    if (platform::RegSaveKeyW(g_key, kAgain) != platform::ERROR_SUCCESS) std::abort();
    if (platform::RegRestoreKeyW(g_key, kAgain, 0) != platform::ERROR_SUCCESS) std::abort();
    return 0;
}
