#include "app/documents/export_service.h"

#include "app/documents/file_saver.h"

#include <QDebug>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <stdexcept>

namespace app {

std::optional<QByteArray> ExportService::encodeSheet(const QStringList &headers, const std::vector<QStringList> &rows)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return std::nullopt;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("export.xlsx")));
    lxw_workbook *workbook = workbook_new(path.constData());
    if (!workbook)
        return std::nullopt;
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Sheet1");
    for (int c = 0; c < headers.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), headers[c].toUtf8().constData(), nullptr);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), rows[r][c].toUtf8().constData(), nullptr);
    }
    if (workbook_close(workbook) != LXW_NO_ERROR)
        return std::nullopt;
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

QCoro::Task<std::optional<QString>> ExportService::exportCells(std::vector<QStringList> cells, QString fileName,
                                                               QStringList headers, bool mismatch)
{
    try {
        if (mismatch)
            throw std::invalid_argument("headers and extractors length mismatch");
        const std::optional<QByteArray> bytes = encodeSheet(headers, cells);
        if (!bytes)
            co_return std::nullopt;
        QString name = fileName;
        if (!name.toLower().endsWith(QLatin1String(".xlsx")))
            name += QStringLiteral(".xlsx");
        const bool saved = co_await FileSaver::saveBytesDirectly(*bytes, name, false);
        if (!saved)
            co_return std::nullopt;
        co_return FileSaver::safeFileName(name);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Error exporting to Excel: " << e.what();
    }
    co_return std::nullopt;
}

} // namespace app
