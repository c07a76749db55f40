// Storage of the registry: the SQLite database registry.sqlite in the machine
// directory, and the rows of keys and values in it. Internal to the registry
// implementation.
//
// Every call of the registry runs in one transaction on a connection of its
// own that is closed again afterwards. Nothing of SQLite outlives a call, so a
// process may fork at any time and both sides keep working, and tests that
// switch machines never see a stale database.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform::posix::registry {

// Registry functions answer with the error code itself.
constexpr LONG Code(DWORD error) { return static_cast<LONG>(error); }

// Longest key name and value name, in characters.
inline constexpr std::size_t kMaxKeyName = 255;
inline constexpr std::size_t kMaxValueName = 16383;

using KeyId = std::int64_t;

// A failure inside a transaction, with its Windows error code. Thrown by the
// storage calls and turned into the call's result by InTransaction.
struct Failure {
    LONG code;
};

// The Windows error of an SQLite result code.
LONG ErrorFromSqlite(int code);

// One prepared statement; every failure throws Failure.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& BindBlob(int index, std::span<const BYTE> bytes);

    // Steps once: true when a row is ready.
    bool Step();
    // Steps to the end, for statements without rows.
    void Run();

    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    std::vector<BYTE> Blob(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

struct KeyRow {
    KeyId id = 0;
    std::wstring name;
};

struct ValueRow {
    std::wstring name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

// The keys and values inside one transaction. Names are found without regard
// to case and stored with the case given.
class Store {
public:
    explicit Store(sqlite3* db) : db_(db) {}

    // A root key (HKEY_LOCAL_MACHINE, ...) by its full name.
    std::optional<KeyId> Root(std::wstring_view name);
    bool Exists(KeyId key);
    bool IsRoot(KeyId key);

    std::optional<KeyRow> Child(KeyId parent, std::wstring_view name);
    KeyId AddChild(KeyId parent, std::wstring_view name);
    // Subkeys in case-insensitive name order.
    std::optional<std::wstring> ChildAt(KeyId parent, DWORD index);
    std::vector<KeyRow> Children(KeyId parent);
    DWORD CountChildren(KeyId parent);

    // The key with its values and everything below it.
    void RemoveKey(KeyId key);
    // The key's values and subkeys; the key stays.
    void ClearKey(KeyId key);

    std::optional<ValueRow> Value(KeyId key, std::wstring_view name);
    // Values in the order they were created.
    std::optional<ValueRow> ValueAt(KeyId key, DWORD index);
    std::vector<ValueRow> Values(KeyId key);
    DWORD CountValues(KeyId key);
    // Creates the value or replaces its type and data (its name keeps the
    // case it was created with, and its place in the order).
    void PutValue(KeyId key, std::wstring_view name, DWORD type, std::span<const BYTE> data);
    bool RemoveValue(KeyId key, std::wstring_view name);

private:
    sqlite3* db_;
};

enum class Access { Read, Write };

// Runs work in one transaction of the machine's registry database, opened
// (and created with its seed keys) for the call. Writes take the write lock
// at the start (BEGIN IMMEDIATE), so concurrent writers queue instead of
// failing. The transaction commits when work returns ERROR_SUCCESS and rolls
// back otherwise; a Failure thrown anywhere becomes the result.
LONG InTransaction(Access access, const std::function<LONG(Store&)>& work);

}  // namespace platform::posix::registry
