#pragma once

#include "app/documents/xlsx_sheet.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace app {

// Writes typed workbooks (.xlsx) with libxlsxwriter: text, whole numbers,
// money in whole francs, decimals, dates (dd/mm/yyyy) and booleans, several
// sheets, column widths, bold header rows. Text is always stored as text,
// never read as a formula.
class XlsxWriter {
public:
    // The .xlsx bytes; none with `error` set when the workbook cannot be
    // written (no sheet, a whole number beyond 2^53, too many rows, ...).
    static std::optional<QByteArray> write(const QList<XlsxSheet> &sheets, QString *error = nullptr);

    // A name a spreadsheet accepts: at most 31 characters, none of
    // []:*?/\ , not blank, not already in `taken` (compared without case).
    static QString sheetName(const QString &wanted, const QStringList &taken);
};

} // namespace app
