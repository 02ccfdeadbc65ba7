#pragma once

namespace app {

class SqliteConnection;

// Builds the tables of a new, empty file. Runs inside the open transaction
// and guards nothing: any failure fails the creation and with it the open.
class SchemaCreation {
public:
    explicit SchemaCreation(SqliteConnection &db);

    void run();

private:
    SqliteConnection &m_db;
};

} // namespace app
