/*
 * Owns one prepared SQLite statement and converts between Qt values and SQLite's storage classes.
 * The usual course is to bind the parameters, step until no row is left while reading the columns
 * of each row, then reset before binding again. Parameters count from 1 and columns from 0.
 * Failures in binding and stepping throw with the SQL attached, while the column readers convert
 * without reporting errors.
 */
#include "app/database/sqlite/sqlite_statement.h"

#include "app/database/sqlite/sqlite_error.h"

#include <sqlite3.h>

#include <limits>
#include <utility>

namespace app {

SqliteStatement::SqliteStatement(sqlite3 *db, sqlite3_stmt *stmt, QString sql)
    : m_db(db), m_stmt(stmt), m_sql(std::move(sql))
{
}

SqliteStatement::~SqliteStatement() { finalize(); }

// The source is left with null pointers, so its destructor finalizes nothing and the statement has
// one owner.
SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_stmt(std::exchange(other.m_stmt, nullptr)),
      m_sql(std::move(other.m_sql))
{
}

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept
{
    if (this != &other) {
        // Frees the statement held so far, which would leak once the pointer is overwritten.
        finalize();
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_sql = std::move(other.m_sql);
    }
    return *this;
}

void SqliteStatement::finalize()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
}

void SqliteStatement::check(int rc) const
{
    if (rc != SQLITE_OK)
        throw SqliteError::fromHandle(m_db, rc, m_sql);
}

// The statement must be fresh or reset: SQLite refuses to bind while one is in the middle of its
// rows.
SqliteStatement &SqliteStatement::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    // A QVariant that holds a null QString is not itself null in Qt 6: it goes to the text case
    // and is stored as empty text, not NULL.
    if (value.isNull() || !value.isValid()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong unsignedValue = value.toULongLong();
            // SQLite integers are signed 64-bit: 9223372036854775807 still fits, while one more
            // would turn negative in the cast and is refused.
            if (unsignedValue > qulonglong(std::numeric_limits<qint64>::max()))
                throw SqliteError(SQLITE_RANGE, QStringLiteral("integer parameter %1 out of range").arg(index), m_sql);
            rc = sqlite3_bind_int64(m_stmt, index, qint64(unsignedValue));
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QString: {
            const QByteArray utf8 = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text, as the local buffer dies at the end of
            // this case. The size is in bytes: "é" counts 2.
            rc = sqlite3_bind_text64(m_stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default:
            throw SqliteError(SQLITE_MISMATCH,
                              QStringLiteral("unsupported parameter type %1 for parameter %2")
                                  .arg(QString::fromLatin1(value.metaType().name()))
                                  .arg(index),
                              m_sql);
        }
    }
    check(rc);
    return *this;
}

SqliteStatement &SqliteStatement::bind(const QString &name, const QVariant &value)
{
    // The name includes its prefix, as in ":id"; index 0 means the statement has no such
    // parameter.
    const int index = sqlite3_bind_parameter_index(m_stmt, name.toUtf8().constData());
    if (index == 0)
        throw SqliteError(SQLITE_RANGE, QStringLiteral("no parameter named %1").arg(name), m_sql);
    return bind(index, value);
}

SqliteStatement &SqliteStatement::bindAll(const QVariantList &values)
{
    // Checked up front because SQLite treats an unbound parameter as NULL, so a short list would
    // otherwise run with missing values.
    if (values.size() != parameterCount())
        throw SqliteError(SQLITE_RANGE,
                          QStringLiteral("%1 values for %2 parameters").arg(values.size()).arg(parameterCount()),
                          m_sql);
    // The list starts at 0 and SQLite's parameters at 1, so the first value goes to parameter 1.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
    return *this;
}

int SqliteStatement::parameterCount() const { return sqlite3_bind_parameter_count(m_stmt); }

// After true, the column readers see the current row until the next step or reset.
bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Leave the statement usable for a later reset.
    sqlite3_reset(m_stmt);
    // The reset above reports the same failure again, so the handle still holds its message.
    throw SqliteError::fromHandle(m_db, rc, m_sql);
}

qint64 SqliteStatement::run()
{
    // Rows, such as those of a RETURNING clause, are discarded so that the statement runs to its
    // end.
    while (step()) {
    }
    // Statements other than INSERT, UPDATE and DELETE leave this count untouched, so after them it
    // still belongs to an earlier one.
    return sqlite3_changes64(m_db);
}

void SqliteStatement::reset() { sqlite3_reset(m_stmt); }

void SqliteStatement::clearBindings() { sqlite3_clear_bindings(m_stmt); }

int SqliteStatement::columnCount() const { return sqlite3_column_count(m_stmt); }

QString SqliteStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

// Matches the exact case and returns the first of several equal names, or -1 for none.
int SqliteStatement::columnIndex(const QString &name) const
{
    const int count = columnCount();
    for (int i = 0; i < count; ++i) {
        if (columnName(i) == name)
            return i;
    }
    return -1;
}

// To be asked before the column is read as another type, since SQLite leaves the type undefined
// after a conversion.
bool SqliteStatement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

// SQLite converts as needed: NULL gives 0 and the text "12abc" gives 12.
qint64 SqliteStatement::columnInt64(int column) const { return sqlite3_column_int64(m_stmt, column); }

int SqliteStatement::columnInt(int column) const { return sqlite3_column_int(m_stmt, column); }

double SqliteStatement::columnDouble(int column) const { return sqlite3_column_double(m_stmt, column); }

QString SqliteStatement::columnText(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    if (!text)
        return {};
    // The length is asked after the text, so it is that of the UTF-8 form; passing it keeps any
    // zero characters inside the value.
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
}

QByteArray SqliteStatement::columnBlob(int column) const
{
    const void *data = sqlite3_column_blob(m_stmt, column);
    // SQLite also returns null for a blob of length zero, so here it looks like NULL. columnValue
    // tells them apart by checking the type first.
    if (!data)
        return {};
    return QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(m_stmt, column));
}

QVariant SqliteStatement::columnValue(int column) const
{
    // Follows the type of the stored value, not the declared one, so one column may give different
    // types from row to row. A bound bool comes back as the integer 1 or 0.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(columnInt64(column)));
    case SQLITE_FLOAT:
        return QVariant(columnDouble(column));
    case SQLITE_TEXT:
        return QVariant(columnText(column));
    case SQLITE_BLOB:
        return QVariant(columnBlob(column));
    default:
        return {};
    }
}

QVariant SqliteStatement::value(const QString &name) const
{
    const int index = columnIndex(name);
    if (index < 0)
        throw SqliteError(SQLITE_RANGE, QStringLiteral("no column named %1").arg(name), m_sql);
    return columnValue(index);
}

QVariantMap SqliteStatement::row() const
{
    QVariantMap result;
    const int count = columnCount();
    // Equal column names share one entry and the last wins: if two joined columns are both called
    // "id", only the second is kept. Aliases in the SQL avoid that.
    for (int i = 0; i < count; ++i)
        result.insert(columnName(i), columnValue(i));
    return result;
}

} // namespace app
