// The base of every object that needs the per-instance Database. Setting the
// database at the root of the tree of owners wires the whole tree: an owner
// that holds further owners overrides onDatabaseSet and announces the
// database to each of them.
#pragma once

namespace QZ::VANE::DB {

class Database;

class DatabaseOwner {
public:
    DatabaseOwner() = default;
    virtual ~DatabaseOwner();

    // Called whenever this owner's database pointer has been set.
    virtual void onDatabaseSet();

    // Stores the pointer, then calls this owner's own onDatabaseSet.
    void setDatabase(Database* database);
    // Copies this owner's database into the other owner, then calls that
    // owner's onDatabaseSet (not this one's).
    void announceDatabase(DatabaseOwner& owner) const;
    void announceDatabase(DatabaseOwner* owner) const;

    Database* getDatabasePtr() const { return m_pDatabase; }

protected:
    Database* m_pDatabase = nullptr;
};

} // namespace QZ::VANE::DB
