// The owner that makes, initialises and destroys the Database it points to.
// The audio class has it as a base.
#pragma once

#include "src/database/DatabaseOwner_DB.h"

namespace QZ::VANE::DB {

class DatabaseCreator : public DatabaseOwner {
public:
    ~DatabaseCreator() override;

    // Constructs a new Database and sets it as this owner's database.
    void createDatabase();
    // Database::init; false without a database.
    bool initDatabase();
    // Database::deInit, then deletes the Database and forgets it.
    void destroyDatabase();

protected:
    // The Database that createDatabase makes: the product's own; tests make
    // one with stand-ins for its parts.
    virtual Database* newDatabase();
};

} // namespace QZ::VANE::DB
