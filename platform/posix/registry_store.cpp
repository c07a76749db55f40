// The rows of keys and values (see registry_database.cpp for the schema).

#include "platform/posix/registry_store.h"

#include "platform/text.h"

namespace platform::posix::registry {

namespace {

std::string Stored(std::wstring_view name) { return WideToUtf8(name); }
std::string Folded(std::wstring_view name) { return WideToUtf8(FoldCase(name)); }

DWORD Count(sqlite3* db, const char* sql, KeyId key) {
    Statement count(db, sql);
    count.Bind(1, key);
    return count.Step() ? static_cast<DWORD>(count.Int(0)) : 0;
}

ValueRow ValueFrom(const Statement& row) {
    return ValueRow{Utf8ToWide(row.Text(0)), static_cast<DWORD>(row.Int(1)), row.Blob(2)};
}

}  // namespace

std::optional<KeyId> Store::Root(std::wstring_view name) {
    Statement find(db_, "SELECT id FROM keys WHERE parent IS NULL AND folded = ?1");
    find.Bind(1, Folded(name));
    if (!find.Step()) return std::nullopt;
    return find.Int(0);
}

bool Store::Exists(KeyId key) {
    Statement find(db_, "SELECT 1 FROM keys WHERE id = ?1");
    find.Bind(1, key);
    return find.Step();
}

bool Store::IsRoot(KeyId key) {
    Statement find(db_, "SELECT 1 FROM keys WHERE id = ?1 AND parent IS NULL");
    find.Bind(1, key);
    return find.Step();
}

std::optional<KeyRow> Store::Child(KeyId parent, std::wstring_view name) {
    Statement find(db_, "SELECT id, name FROM keys WHERE parent = ?1 AND folded = ?2");
    find.Bind(1, parent).Bind(2, Folded(name));
    if (!find.Step()) return std::nullopt;
    return KeyRow{find.Int(0), Utf8ToWide(find.Text(1))};
}

KeyId Store::AddChild(KeyId parent, std::wstring_view name) {
    Statement insert(db_, "INSERT INTO keys(parent, name, folded) VALUES(?1, ?2, ?3)");
    insert.Bind(1, parent).Bind(2, Stored(name)).Bind(3, Folded(name)).Run();
    return sqlite3_last_insert_rowid(db_);
}

std::optional<std::wstring> Store::ChildAt(KeyId parent, DWORD index) {
    Statement find(db_, "SELECT name FROM keys WHERE parent = ?1 ORDER BY folded LIMIT 1 OFFSET ?2");
    find.Bind(1, parent).Bind(2, static_cast<std::int64_t>(index));
    if (!find.Step()) return std::nullopt;
    return Utf8ToWide(find.Text(0));
}

std::vector<KeyRow> Store::Children(KeyId parent) {
    Statement find(db_, "SELECT id, name FROM keys WHERE parent = ?1 ORDER BY folded");
    find.Bind(1, parent);
    std::vector<KeyRow> children;
    while (find.Step()) children.push_back(KeyRow{find.Int(0), Utf8ToWide(find.Text(1))});
    return children;
}

DWORD Store::CountChildren(KeyId parent) {
    return Count(db_, "SELECT COUNT(*) FROM keys WHERE parent = ?1", parent);
}

void Store::RemoveKey(KeyId key) {
    Statement remove(db_, "DELETE FROM keys WHERE id = ?1");
    remove.Bind(1, key).Run();
}

void Store::ClearKey(KeyId key) {
    Statement values(db_, "DELETE FROM vals WHERE key = ?1");
    values.Bind(1, key).Run();
    Statement children(db_, "DELETE FROM keys WHERE parent = ?1");
    children.Bind(1, key).Run();
}

std::optional<ValueRow> Store::Value(KeyId key, std::wstring_view name) {
    Statement find(db_, "SELECT name, type, data FROM vals WHERE key = ?1 AND folded = ?2");
    find.Bind(1, key).Bind(2, Folded(name));
    if (!find.Step()) return std::nullopt;
    return ValueFrom(find);
}

std::optional<ValueRow> Store::ValueAt(KeyId key, DWORD index) {
    Statement find(db_, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
    find.Bind(1, key).Bind(2, static_cast<std::int64_t>(index));
    if (!find.Step()) return std::nullopt;
    return ValueFrom(find);
}

std::vector<ValueRow> Store::Values(KeyId key) {
    Statement find(db_, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id");
    find.Bind(1, key);
    std::vector<ValueRow> values;
    while (find.Step()) values.push_back(ValueFrom(find));
    return values;
}

DWORD Store::CountValues(KeyId key) { return Count(db_, "SELECT COUNT(*) FROM vals WHERE key = ?1", key); }

void Store::PutValue(KeyId key, std::wstring_view name, DWORD type, std::span<const BYTE> data) {
    Statement put(db_,
                  "INSERT INTO vals(key, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
                  "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data");
    put.Bind(1, key).Bind(2, Stored(name)).Bind(3, Folded(name)).Bind(4, static_cast<std::int64_t>(type));
    put.BindBlob(5, data).Run();
}

bool Store::RemoveValue(KeyId key, std::wstring_view name) {
    Statement remove(db_, "DELETE FROM vals WHERE key = ?1 AND folded = ?2");
    remove.Bind(1, key).Bind(2, Folded(name)).Run();
    return sqlite3_changes(db_) > 0;
}

}  // namespace platform::posix::registry
