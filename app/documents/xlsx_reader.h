#pragma once

#include "app/documents/xlsx_sheet.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace app {

// Reads the sheets of an .xlsx workbook (a zip of XML parts read with
// QXmlStreamReader) into typed cells: text (shared, inline or formula
// results), whole numbers, decimals, dates (cells whose number format is a
// date) and booleans. The archive is read in memory with minizip, nothing
// is extracted; a hostile or broken file gives an error, never a partial
// workbook.
class XlsxReader {
public:
    struct Result {
        QList<XlsxSheet> sheets;
        QString error; // empty when read
        bool ok() const { return error.isEmpty(); }
    };

    static Result read(const QByteArray &bytes);

    // Limits against archives built to exhaust memory.
    static constexpr qint64 kMaxPartBytes = 64ll * 1024 * 1024;
    static constexpr qint64 kMaxCells = 2'000'000;
};

} // namespace app
