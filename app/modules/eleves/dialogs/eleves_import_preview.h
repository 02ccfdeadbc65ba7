#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace app {

// What the import preview dialog shows of the back end's preview answer:
// the rows, their counts, warnings and errors, read leniently (a count
// given as text is parsed; absent or unreadable gives 0).
class ElevesImportPreview
{
public:
    static constexpr int kShownRows = 15;
    static constexpr int kShownWarnings = 6;
    static constexpr int kShownErrors = 5;

    explicit ElevesImportPreview(const QVariantMap &answer);

    QString message() const { return m_message; }
    const QList<QVariantMap> &rows() const { return m_rows; }
    QList<QVariantMap> validRows() const;
    int validCount() const { return m_valid; }
    int invalidCount() const { return m_invalid; }
    int existingCount() const { return m_existing; }
    int createCount() const;
    int updateCount() const;
    const QStringList &warnings() const { return m_warnings; }
    const QStringList &globalErrors() const { return m_errors; }
    bool canImport() const { return m_valid > 0; }

    // One row, as its cells show it.
    static bool rowHasErrors(const QVariantMap &row);
    static bool matriculeExists(const QVariantMap &row);
    // `eleve`, else the first and last names.
    static QString rowName(const QVariantMap &row);
    // The existing student's name under the matricule, trimmed.
    static QString existingName(const QVariantMap &row);
    // The key of the row's status text.
    static const char *statusKey(const QVariantMap &row);
    // "2012-03-09" as "09/03/2012"; another text unchanged; none as "—".
    static QString birthDateText(const QVariant &value);
    // A count: a number, or a text of digits; otherwise 0.
    static int countOf(const QVariant &value);

private:
    QString m_message;
    QList<QVariantMap> m_rows;
    int m_valid = 0;
    int m_invalid = 0;
    int m_existing = 0;
    QStringList m_warnings;
    QStringList m_errors;
};

} // namespace app
