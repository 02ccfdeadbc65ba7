#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace app {

// The generic spreadsheet export: a header row, then one text cell per
// column and row, saved into the downloads folder.
class ExportService {
public:
    ExportService *init() { return this; }

    // The .xlsx bytes of a sheet "Sheet1"; none when it cannot be encoded.
    static std::optional<QByteArray> encodeSheet(const QStringList &headers, const std::vector<QStringList> &rows);

    // The saved file name, or none (logged as "Error exporting to Excel: ").
    template<class Row>
    QCoro::Task<std::optional<QString>> exportToExcel(std::vector<Row> rows, QString fileName, QStringList headers,
                                                     std::vector<std::function<QString(const Row &)>> extractors)
    {
        if (headers.size() != qsizetype(extractors.size()))
            return exportCells({}, std::move(fileName), std::move(headers), true);
        std::vector<QStringList> cells;
        cells.reserve(rows.size());
        for (const Row &row : rows) {
            QStringList line;
            for (const auto &extract : extractors)
                line << extract(row);
            cells.push_back(std::move(line));
        }
        return exportCells(std::move(cells), std::move(fileName), std::move(headers), false);
    }

private:
    QCoro::Task<std::optional<QString>> exportCells(std::vector<QStringList> cells, QString fileName,
                                                   QStringList headers, bool mismatch);
};

} // namespace app
