/*
 * Holds at most one Database for the class built on it: creating a new one first shuts down and
 * deletes the old.
 */
#include "src/database/DatabaseCreator_DB.h"

#include "src/database/Database_DB.h"

namespace QZ::VANE::DB {

DatabaseCreator::~DatabaseCreator() = default;

void DatabaseCreator::createDatabase()
{
    destroyDatabase(); // a second call must not leak the first Database
    setDatabase(newDatabase());
}

Database* DatabaseCreator::newDatabase()
{
    return new Database();
}

bool DatabaseCreator::initDatabase()
{
    return m_pDatabase ? m_pDatabase->init() : false;
}

void DatabaseCreator::destroyDatabase()
{
    if (!m_pDatabase)
        return;
    m_pDatabase->deInit();
    delete m_pDatabase;
    // Makes a repeated call return at the check above.
    m_pDatabase = nullptr;
}

} // namespace QZ::VANE::DB
