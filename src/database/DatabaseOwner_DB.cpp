/*
 * Hands the Database pointer from owner to owner, calling each receiver's hook so that it can pass
 * the pointer on.
 */
#include "src/database/DatabaseOwner_DB.h"

namespace QZ::VANE::DB {

DatabaseOwner::~DatabaseOwner() = default;

void DatabaseOwner::onDatabaseSet() {}

void DatabaseOwner::setDatabase(Database* database)
{
    m_pDatabase = database;
    // Comes after the store because overrides announce m_pDatabase onwards.
    onDatabaseSet();
}

void DatabaseOwner::announceDatabase(DatabaseOwner& owner) const
{
    owner.m_pDatabase = m_pDatabase;
    owner.onDatabaseSet();
}

void DatabaseOwner::announceDatabase(DatabaseOwner* owner) const
{
    if (owner)
        announceDatabase(*owner);
}

} // namespace QZ::VANE::DB
