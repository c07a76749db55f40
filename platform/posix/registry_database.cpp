// The registry database: opening it for one call, its schema and the keys a
// new machine starts with, transactions, and the translation of SQLite
// results into Windows errors.
//
// Schema (user_version 1):
//   keys(id, parent, name, folded)   one row per key; roots have no parent;
//                                    folded is the case-folded name (UTF-8)
//   vals(id, key, name, folded, type, data)
// Ids are never reused (AUTOINCREMENT), so a handle holding the id of a
// deleted key can tell it is gone even when a key of the same name exists
// again. Deleting a key row deletes everything below it (foreign keys with
// ON DELETE CASCADE).

#include <filesystem>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/posix/machine.h"
#include "platform/posix/registry_store.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace platform::posix::registry {

namespace {

constexpr int kSchemaVersion = 1;
// How long a call waits for another process's write to finish.
constexpr int kBusyTimeoutMs = 30000;
constexpr int kRetryMs = 5;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,"
    "  name TEXT NOT NULL,"
    "  folded TEXT NOT NULL,"
    "  UNIQUE(parent, folded));"
    "CREATE TABLE IF NOT EXISTS vals("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,"
    "  name TEXT NOT NULL,"
    "  folded TEXT NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  UNIQUE(key, folded));";

// The roots, and the keys every Windows machine has that programs expect.
constexpr const wchar_t* kRoots[] = {L"HKEY_LOCAL_MACHINE", L"HKEY_CURRENT_USER", L"HKEY_USERS"};
struct SeedKey {
    const wchar_t* root;
    std::wstring_view path;
};
constexpr SeedKey kSeedKeys[] = {
    {L"HKEY_LOCAL_MACHINE", L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
    {L"HKEY_LOCAL_MACHINE", L"Software\\Classes"},
    {L"HKEY_CURRENT_USER", L"Software"},
};
// String values a new machine starts with (their keys are made as needed).
struct SeedString {
    SeedKey key;
    std::wstring_view name;
    std::wstring_view text;
};
constexpr SeedString kSeedStrings[] = {
    // The graphics runtime of a current Windows: recent enough for the
    // product's runtime setup to run.
    {{L"HKEY_LOCAL_MACHINE", L"Software\\Microsoft\\DirectX"}, L"Version", L"4.09.00.0904"},
};

void Execute(sqlite3* db, const char* sql) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw Failure{ErrorFromSqlite(rc)};
}

// Closes the connection on every path out of a call.
class Connection {
public:
    explicit Connection(const std::filesystem::path& file) {
        const int rc = sqlite3_open_v2(file.c_str(), &db_,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                       nullptr);
        if (rc != SQLITE_OK) {
            const LONG code = db_ != nullptr ? ErrorFromSqlite(sqlite3_extended_errcode(db_)) : ERROR_OUTOFMEMORY;
            sqlite3_close_v2(db_);
            throw Failure{code};
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { sqlite3_close_v2(db_); }
    sqlite3* get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

int SchemaVersion(sqlite3* db) {
    Statement statement(db, "PRAGMA user_version");
    return statement.Step() ? static_cast<int>(statement.Int(0)) : 0;
}

std::string JournalMode(sqlite3* db) {
    Statement mode(db, "PRAGMA journal_mode");
    return mode.Step() ? mode.Text(0) : std::string();
}

// Switching a new database to the log needs it to itself and does not wait
// for other connections, which processes opening a new machine together
// have: try again until the busy timeout.
void UseWriteAheadLog(sqlite3* db) {
    for (int waited = 0;; waited += kRetryMs) {
        if (JournalMode(db) == "wal") return;
        const int rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) continue;
        if ((rc & 0xFF) != SQLITE_BUSY || waited >= kBusyTimeoutMs) throw Failure{ErrorFromSqlite(rc)};
        sqlite3_sleep(kRetryMs);
    }
}

KeyId AddRoot(sqlite3* db, std::wstring_view name) {
    Statement insert(db, "INSERT INTO keys(parent, name, folded) VALUES(NULL, ?1, ?2)");
    insert.Bind(1, WideToUtf8(name)).Bind(2, WideToUtf8(FoldCase(name))).Run();
    return sqlite3_last_insert_rowid(db);
}

// The key of a seed, made level by level where it is missing.
KeyId SeedPath(Store& store, const SeedKey& seed) {
    KeyId key = *store.Root(seed.root);
    std::wstring_view rest = seed.path;
    while (!rest.empty()) {
        const auto separator = rest.find(L'\\');
        const std::wstring_view name = rest.substr(0, separator);
        rest = separator == std::wstring_view::npos ? std::wstring_view{} : rest.substr(separator + 1);
        const auto child = store.Child(key, name);
        key = child ? child->id : store.AddChild(key, name);
    }
    return key;
}

// Creates the schema and the seed keys on a new database. Runs under the
// write lock, so of several processes opening a new machine at once exactly
// one does it and the others find it done.
void CreateSchema(sqlite3* db) {
    Execute(db, "BEGIN IMMEDIATE");
    try {
        if (SchemaVersion(db) < kSchemaVersion) {
            Execute(db, kSchema);
            Store store(db);
            for (const wchar_t* root : kRoots) {
                if (!store.Root(root)) AddRoot(db, root);
            }
            for (const SeedKey& seed : kSeedKeys) SeedPath(store, seed);
            for (const SeedString& seed : kSeedStrings) {
                // UTF-16 with its terminating null, as programs write strings.
                const std::vector<std::byte> text = WideToUtf16LeBytes(seed.text, true);
                store.PutValue(SeedPath(store, seed.key), seed.name, REG_SZ,
                               std::span<const BYTE>(reinterpret_cast<const BYTE*>(text.data()), text.size()));
            }
            Execute(db, "PRAGMA user_version = 1");
        }
        Execute(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void Configure(sqlite3* db) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // The write-ahead log lets readers go on while one process writes. The
    // mode is kept in the file; only a new database changes it.
    UseWriteAheadLog(db);
    // Each call opens and closes its connection: leave checkpoints to the
    // automatic ones instead of one per call.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    Execute(db, "PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL");
    if (SchemaVersion(db) < kSchemaVersion) CreateSchema(db);
}

}  // namespace

LONG ErrorFromSqlite(int code) {
    switch (code & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW: return static_cast<LONG>(ERROR_SUCCESS);
    case SQLITE_NOMEM: return static_cast<LONG>(ERROR_OUTOFMEMORY);
    case SQLITE_FULL: return static_cast<LONG>(ERROR_DISK_FULL);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return static_cast<LONG>(ERROR_BADDB);
    case SQLITE_CANTOPEN: return static_cast<LONG>(ERROR_CANTOPEN);
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return static_cast<LONG>(ERROR_ACCESS_DENIED);
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return static_cast<LONG>(ERROR_BUSY);
    case SQLITE_TOOBIG: return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    default: return static_cast<LONG>(ERROR_REGISTRY_IO_FAILED);
    }
}

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
    const int rc = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
    if (rc != SQLITE_OK) throw Failure{ErrorFromSqlite(rc)};
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement& Statement::Bind(int index, std::int64_t value) {
    const int rc = sqlite3_bind_int64(statement_, index, value);
    if (rc != SQLITE_OK) throw Failure{ErrorFromSqlite(rc)};
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    const int rc = sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) throw Failure{ErrorFromSqlite(rc)};
    return *this;
}

Statement& Statement::BindBlob(int index, std::span<const BYTE> bytes) {
    // An empty blob must still be a blob, not NULL.
    const int rc = bytes.empty() ? sqlite3_bind_zeroblob(statement_, index, 0)
                                 : sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) throw Failure{ErrorFromSqlite(rc)};
    return *this;
}

bool Statement::Step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw Failure{ErrorFromSqlite(sqlite3_extended_errcode(db_))};
}

void Statement::Run() {
    while (Step()) {
    }
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(statement_, column); }

std::string Statement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    if (text == nullptr) return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

std::vector<BYTE> Statement::Blob(int column) const {
    const auto* bytes = static_cast<const BYTE*>(sqlite3_column_blob(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    if (bytes == nullptr || size <= 0) return {};
    return std::vector<BYTE>(bytes, bytes + size);
}

LONG InTransaction(Access access, const std::function<LONG(Store&)>& work) {
    try {
        EnsureMachine();
        Connection connection(MachineDirectory() / "registry.sqlite");
        sqlite3* db = connection.get();
        Configure(db);
        Execute(db, access == Access::Write ? "BEGIN IMMEDIATE" : "BEGIN");
        LONG result = static_cast<LONG>(ERROR_SUCCESS);
        try {
            Store store(db);
            result = work(store);
            if (result == static_cast<LONG>(ERROR_SUCCESS)) Execute(db, "COMMIT");
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        if (result != static_cast<LONG>(ERROR_SUCCESS)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return result;
    } catch (const Failure& failure) {
        return failure.code;
    } catch (const std::bad_alloc&) {
        return static_cast<LONG>(ERROR_OUTOFMEMORY);
    } catch (const std::exception&) {
        return static_cast<LONG>(ERROR_REGISTRY_IO_FAILED);
    }
}

}  // namespace platform::posix::registry
