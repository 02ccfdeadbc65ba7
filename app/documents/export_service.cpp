/*
 * Turns rows of text into an .xlsx file and saves it through FileSaver without a message to the
 * user. The exportToExcel template extracts the cells and passes them to exportCells, which
 * encodes them, completes the file name and awaits the write. Failures to encode or write are
 * logged and end as an empty optional.
 */
#include "app/documents/export_service.h"

#include "app/documents/file_saver.h"
#include "app/documents/xlsx_writer.h"

#include <QDebug>

#include <stdexcept>

namespace app {

std::optional<QByteArray> ExportService::encodeSheet(const QStringList &headers, const std::vector<QStringList> &rows)
{
    XlsxSheet sheet;
    sheet.name = QStringLiteral("Sheet1");
    auto textRow = [](const QStringList &texts) {
        QList<XlsxCell> cells;
        cells.reserve(texts.size());
        for (const QString &text : texts)
            cells << XlsxCell::text(text);
        return cells;
    };
    // One more than the data, for the header row.
    sheet.rows.reserve(qsizetype(rows.size()) + 1);
    sheet.rows << textRow(headers);
    for (const QStringList &row : rows)
        sheet.rows << textRow(row);
    QString error;
    std::optional<QByteArray> bytes = XlsxWriter::write({sheet}, &error);
    if (!bytes)
        qWarning().noquote() << "Error exporting to Excel: " << error;
    return bytes;
}

QCoro::Task<std::optional<QString>> ExportService::exportCells(std::vector<QStringList> cells, QString fileName,
                                                               QStringList headers, bool mismatch)
{
    try {
        // Thrown inside the try so that a mismatch takes the same logging path as a failed write.
        if (mismatch)
            throw std::invalid_argument("headers and extractors length mismatch");
        const std::optional<QByteArray> bytes = encodeSheet(headers, cells);
        if (!bytes)
            co_return std::nullopt;
        QString name = fileName;
        // The test ignores case: "Notes.XLSX" is kept, while "notes" becomes "notes.xlsx".
        if (!name.toLower().endsWith(QLatin1String(".xlsx")))
            name += QStringLiteral(".xlsx");
        const bool saved = co_await FileSaver::saveBytesDirectly(*bytes, name, false);
        if (!saved)
            co_return std::nullopt;
        // saveBytesDirectly reduces the name in the same way, so this is the name the file has on
        // disk.
        co_return FileSaver::safeFileName(name);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Error exporting to Excel: " << e.what();
    }
    co_return std::nullopt;
}

} // namespace app
