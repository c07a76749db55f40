// Saving a key to a hive file and restoring a key from one.
//
// Hive file format (all integers little-endian, unsigned 32-bit):
//
//   header, 20 bytes
//     0   8  magic "CPXHIVE" followed by 0x1A
//     8   4  format version, 1
//     12  4  length of the body in bytes (the rest of the file)
//     16  4  CRC-32 (IEEE, as zip) of the body
//   body: one key record, the saved key
//
//   key record
//     u32 n, then n UTF-16LE code units: the key's name as stored (its case
//         kept; 1 to 255 units, no backslash). The saved key's own name is
//         informative only: a restore keeps the name of the key it fills.
//     u32 value count, then that many value records, in enumeration order
//     u32 subkey count, then that many key records, in enumeration order
//
//   value record
//     u32 n, then n UTF-16LE code units: the value's name (0 for the default)
//     u32 type, any number
//     u32 size, then size bytes: the data exactly as stored (odd sizes,
//         embedded zeros and unterminated strings included)
//
// A file too short for the magic, with another magic or another version is
// not a hive (ERROR_NOT_REGISTRY_FILE). A hive whose length or checksum does
// not match, whose records overrun the body or leave bytes after it, whose
// names are invalid or repeated within a key, or that is more than 512 levels
// deep is damaged (ERROR_REGISTRY_CORRUPT). A restore reads and checks the
// whole file before it changes anything.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/faults.h"
#include "platform/posix/host_entry.h"
#include "platform/posix/host_error.h"
#include "platform/posix/hostpath.h"
#include "platform/posix/registry_handles.h"
#include "platform/posix/registry_store.h"
#include "platform/posix/unique_fd.h"
#include "platform/registry.h"
#include "platform/security.h"
#include "platform/text.h"

namespace platform {

namespace {

namespace registry = posix::registry;
using registry::KeyId;
using registry::Store;
using registry::Code;
using registry::kMaxKeyName;
using registry::kMaxValueName;

constexpr std::array<BYTE, 8> kMagic{'C', 'P', 'X', 'H', 'I', 'V', 'E', 0x1A};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderSize = 20;
// Smallest encodings: a key (name of one unit, two counts) and a value.
constexpr std::size_t kMinKeyRecord = 14;
constexpr std::size_t kMinValueRecord = 12;

struct HiveKey {
    std::wstring name;
    std::vector<registry::ValueRow> values;
    std::vector<HiveKey> children;
};

enum class HiveOperation { Save, Restore };

// Saving a key needs the backup privilege enabled in the caller's token,
// restoring one the restore privilege.
LONG RequireHivePrivilege(HiveOperation operation) {
    const wchar_t* privilege = operation == HiveOperation::Save ? L"SeBackupPrivilege" : L"SeRestorePrivilege";
    return Code(IsPrivilegeEnabled(privilege) ? ERROR_SUCCESS : ERROR_PRIVILEGE_NOT_HELD);
}

std::uint32_t Crc32(std::span<const BYTE> bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (BYTE b : bytes) crc = table[(crc ^ b) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// ---- writing ----

void PutU32(std::vector<BYTE>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<BYTE>(value >> shift));
}

void PutName(std::vector<BYTE>& out, std::wstring_view name) {
    const std::u16string units = WideToUtf16(name);
    PutU32(out, static_cast<std::uint32_t>(units.size()));
    for (char16_t unit : units) {
        out.push_back(static_cast<BYTE>(unit & 0xFF));
        out.push_back(static_cast<BYTE>(unit >> 8));
    }
}

void PutKey(std::vector<BYTE>& out, const HiveKey& key) {
    PutName(out, key.name);
    PutU32(out, static_cast<std::uint32_t>(key.values.size()));
    for (const auto& value : key.values) {
        PutName(out, value.name);
        PutU32(out, value.type);
        PutU32(out, static_cast<std::uint32_t>(value.data.size()));
        out.insert(out.end(), value.data.begin(), value.data.end());
    }
    PutU32(out, static_cast<std::uint32_t>(key.children.size()));
    for (const auto& child : key.children) PutKey(out, child);
}

std::vector<BYTE> EncodeHive(const HiveKey& root) {
    std::vector<BYTE> body;
    PutKey(body, root);
    std::vector<BYTE> file(kMagic.begin(), kMagic.end());
    PutU32(file, kVersion);
    PutU32(file, static_cast<std::uint32_t>(body.size()));
    PutU32(file, Crc32(body));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// ---- reading ----

// Reads the body; every read is checked against what is left.
class HiveReader {
public:
    explicit HiveReader(std::span<const BYTE> bytes) : bytes_(bytes) {}

    bool U32(std::uint32_t& value) {
        if (left() < 4) return false;
        value = 0;
        for (int i = 3; i >= 0; --i) value = (value << 8) | bytes_[pos_ + static_cast<std::size_t>(i)];
        pos_ += 4;
        return true;
    }

    bool Name(std::size_t maxUnits, std::wstring& name) {
        std::uint32_t units = 0;
        if (!U32(units) || units > maxUnits || left() / 2 < units) return false;
        std::u16string text(units, u'\0');
        for (auto& unit : text) {
            unit = static_cast<char16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
            pos_ += 2;
        }
        name = Utf16ToWide(text);
        return true;
    }

    bool Bytes(std::size_t count, std::vector<BYTE>& out) {
        if (left() < count) return false;
        out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                   bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + count));
        pos_ += count;
        return true;
    }

    std::size_t left() const { return bytes_.size() - pos_; }

private:
    std::span<const BYTE> bytes_;
    std::size_t pos_ = 0;
};

bool ReadKey(HiveReader& in, unsigned depth, HiveKey& key);

bool ReadValues(HiveReader& in, HiveKey& key) {
    std::uint32_t count = 0;
    if (!in.U32(count) || count > in.left() / kMinValueRecord) return false;
    std::set<std::wstring> seen;
    key.values.resize(count);
    for (auto& value : key.values) {
        std::uint32_t size = 0;
        if (!in.Name(kMaxValueName, value.name) || !in.U32(value.type) || !in.U32(size) ||
            !in.Bytes(size, value.data)) {
            return false;
        }
        if (!seen.insert(FoldCase(value.name)).second) return false;
    }
    return true;
}

bool ReadChildren(HiveReader& in, unsigned depth, HiveKey& key) {
    std::uint32_t count = 0;
    if (!in.U32(count) || count > in.left() / kMinKeyRecord) return false;
    if (count > 0 && depth >= registry::kMaxDepth) return false;
    std::set<std::wstring> seen;
    key.children.resize(count);
    for (auto& child : key.children) {
        if (!ReadKey(in, depth + 1, child)) return false;
        if (!seen.insert(FoldCase(child.name)).second) return false;
    }
    return true;
}

bool ReadKey(HiveReader& in, unsigned depth, HiveKey& key) {
    if (!in.Name(kMaxKeyName, key.name)) return false;
    if (key.name.empty() || key.name.find(L'\\') != std::wstring::npos) return false;
    return ReadValues(in, key) && ReadChildren(in, depth, key);
}

std::uint32_t HeaderU32(std::span<const BYTE> file, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | file[offset + static_cast<std::size_t>(i)];
    return value;
}

LONG DecodeHive(std::span<const BYTE> file, HiveKey& root) {
    if (file.size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), file.begin())) {
        return Code(ERROR_NOT_REGISTRY_FILE);
    }
    if (file.size() < kHeaderSize) return Code(ERROR_REGISTRY_CORRUPT);
    if (HeaderU32(file, 8) != kVersion) return Code(ERROR_NOT_REGISTRY_FILE);
    const std::span<const BYTE> body = file.subspan(kHeaderSize);
    if (HeaderU32(file, 12) != body.size() || HeaderU32(file, 16) != Crc32(body)) {
        return Code(ERROR_REGISTRY_CORRUPT);
    }
    HiveReader in(body);
    if (!ReadKey(in, 0, root) || in.left() != 0) return Code(ERROR_REGISTRY_CORRUPT);
    return Code(ERROR_SUCCESS);
}

// ---- the database side ----

HiveKey ReadTree(Store& store, KeyId id, std::wstring name) {
    HiveKey key{std::move(name), store.Values(id), {}};
    for (auto& child : store.Children(id)) key.children.push_back(ReadTree(store, child.id, std::move(child.name)));
    return key;
}

void WriteContents(Store& store, KeyId id, const HiveKey& key) {
    for (const auto& value : key.values) store.PutValue(id, value.name, value.type, value.data);
    for (const auto& child : key.children) WriteContents(store, store.AddChild(id, child.name), child);
}

// ---- files ----

LONG HostFile(const wchar_t* file, posix::HostPlace& place) {
    if (file == nullptr || *file == L'\0') return Code(ERROR_INVALID_PARAMETER);
    place = posix::Locate(file);
    return Code(place.error);
}

// The Windows error of a failed open: a missing folder on the way is
// ERROR_PATH_NOT_FOUND, as opposed to a missing file.
DWORD OpenError(const posix::HostPlace& place, int error) {
    if (error == ENOENT && !place.folderExists()) return ERROR_PATH_NOT_FOUND;
    return place.door ? posix::ErrorFromErrno(error) : posix::ErrorFromEntryErrno(error);
}

// Creates the file exclusively and writes all bytes: whatever is at the name
// (a file, or a link planted there) makes the save fail with
// ERROR_ALREADY_EXISTS and is never followed nor replaced. A file that could
// not be written completely is removed again.
LONG WriteNewFile(const posix::HostPlace& place, std::span<const BYTE> bytes) {
    if (!place.folderExists()) return Code(ERROR_PATH_NOT_FOUND);
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | place.noFollow();
    posix::UniqueFd fd(::openat(place.folderFd(), place.name.c_str(), flags, 0666));
    if (!fd.valid()) return Code(OpenError(place, errno));
    auto removeWith = [&](DWORD error) {
        ::unlinkat(place.folderFd(), place.name.c_str(), 0);
        return Code(error);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const DWORD error = n < 0 ? posix::ErrorFromErrno(errno) : ERROR_WRITE_FAULT;
            fd.close();
            return removeWith(error);
        }
        done += static_cast<std::size_t>(n);
    }
    if (!fd.close()) return removeWith(posix::ErrorFromErrno(errno));
    return Code(ERROR_SUCCESS);
}

// Opened as every file of the machine: through no link, never waiting on a
// pipe.
LONG ReadWholeFile(const posix::HostPlace& place, std::vector<BYTE>& bytes) {
    const posix::UniqueFd fd = posix::OpenEntry(place, O_RDONLY);
    if (!fd.valid()) return Code(OpenError(place, errno));
    bytes.clear();
    std::array<BYTE, 65536> buffer{};
    while (true) {
        const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Code(posix::ErrorFromErrno(errno));
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
    }
    return Code(ERROR_SUCCESS);
}

std::wstring LastName(const std::wstring& path) {
    const auto separator = path.rfind(L'\\');
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

LONG SaveKey(HKEY key, const wchar_t* file) {
    if (const LONG error = RequireHivePrivilege(HiveOperation::Save)) return error;
    registry::HandleName name;
    if (const LONG error = registry::NameOf(key, name)) return error;
    posix::HostPlace host;
    if (const LONG error = HostFile(file, host)) return error;
    if (const auto injected = faults::FailureFor(faults::Operation::RegistrySave, name.path)) return Code(*injected);

    HiveKey tree;
    const LONG error = registry::InTransaction(registry::Access::Read, [&](Store& store) {
        KeyId id = 0;
        if (const LONG failed = registry::Resolve(store, key, id)) return failed;
        tree = ReadTree(store, id, LastName(name.path));
        return Code(ERROR_SUCCESS);
    });
    if (error != Code(ERROR_SUCCESS)) return error;
    return WriteNewFile(host, EncodeHive(tree));
}

LONG RestoreKey(HKEY key, const wchar_t* file, DWORD flags) {
    if (const LONG error = RequireHivePrivilege(HiveOperation::Restore)) return error;
    // Handles open below the key are not tracked across processes, so a
    // restore always goes ahead as if forced; such handles then report
    // ERROR_KEY_DELETED.
    if ((flags & ~REG_FORCE_RESTORE) != 0) return Code(ERROR_INVALID_PARAMETER);
    registry::HandleName name;
    if (const LONG error = registry::NameOf(key, name)) return error;
    posix::HostPlace host;
    if (const LONG error = HostFile(file, host)) return error;
    if (const auto injected = faults::FailureFor(faults::Operation::RegistryRestore, name.path)) {
        return Code(*injected);
    }

    std::vector<BYTE> bytes;
    if (const LONG error = ReadWholeFile(host, bytes)) return error;
    HiveKey tree;
    if (const LONG error = DecodeHive(bytes, tree)) return error;
    return registry::InTransaction(registry::Access::Write, [&](Store& store) {
        KeyId id = 0;
        if (const LONG failed = registry::Resolve(store, key, id)) return failed;
        store.ClearKey(id);
        WriteContents(store, id, tree);
        return Code(ERROR_SUCCESS);
    });
}

}  // namespace

LONG RegSaveKeyW(HKEY key, const wchar_t* file) {
    try {
        return SaveKey(key, file);
    } catch (const std::bad_alloc&) {
        return Code(ERROR_OUTOFMEMORY);
    }
}

LONG RegRestoreKeyW(HKEY key, const wchar_t* file, DWORD flags) {
    try {
        return RestoreKey(key, file, flags);
    } catch (const std::bad_alloc&) {
        return Code(ERROR_OUTOFMEMORY);
    }
}

}  // namespace platform
