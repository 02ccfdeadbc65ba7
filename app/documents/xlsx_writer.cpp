/*
 * Builds a workbook from typed sheets with libxlsxwriter in a temporary folder and returns the
 * file's bytes. write() creates the workbook and its formats, gives each sheet a usable unique
 * name through sheetName, and passes cells to writeXlsxCell. The first problem stops the filling,
 * but the workbook is still closed, because closing both writes the file and frees the memory. The
 * file is read back after a successful close, while the temporary folder still exists.
 */
#include "app/documents/xlsx_writer.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cmath>
#include <memory>

namespace app {

namespace {

// Counts, not indexes: the last usable row index is 1048575.
constexpr int kXlsxMaxRows = 1048576;
constexpr int kXlsxMaxColumns = 16384;

// The workbook owns these formats, so they are valid until it is closed. A cell takes a single
// format, so bold and number code must be combined in one; hence the header twins.
struct XlsxFormats {
    lxw_format *header = nullptr;
    lxw_format *date = nullptr;
    lxw_format *headerDate = nullptr;
    lxw_format *money = nullptr;
    lxw_format *headerMoney = nullptr;
    lxw_format *whole = nullptr;
    lxw_format *headerWhole = nullptr;
};

XlsxFormats makeXlsxFormats(lxw_workbook *workbook)
{
    XlsxFormats f;
    f.header = workbook_add_format(workbook);
    format_set_bold(f.header);
    auto numbered = [workbook](const char *code, bool bold) {
        lxw_format *format = workbook_add_format(workbook);
        format_set_num_format(format, code);
        if (bold)
            format_set_bold(format);
        return format;
    };
    f.date = numbered("dd/mm/yyyy", false);
    f.headerDate = numbered("dd/mm/yyyy", true);
    // The inner quotes make GNF literal text after the grouped digits.
    f.money = numbered("#,##0 \"GNF\"", false);
    f.headerMoney = numbered("#,##0 \"GNF\"", true);
    // An explicit "0" keeps long whole numbers from being shown in exponent form, as the general
    // format may do.
    f.whole = numbered("0", false);
    f.headerWhole = numbered("0", true);
    return f;
}

QString xlsxErrorText(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// Writes one cell; an empty text on success, else the reason.
QString writeXlsxCell(lxw_worksheet *sheet, int row, int column, const XlsxCell &cell, bool header,
                      const XlsxFormats &formats)
{
    lxw_error result = LXW_NO_ERROR;
    const auto r = lxw_row_t(row);
    const auto c = lxw_col_t(column);
    switch (cell.kind()) {
    case XlsxCell::Kind::Empty:
        // Nothing is written for an empty cell, so a header row has no bold format there.
        return {};
    case XlsxCell::Kind::Text: {
        // Held in a variable so that the bytes live through the call below.
        const QByteArray utf8 = cell.textValue().toUtf8();
        result = worksheet_write_string(sheet, r, c, utf8.constData(), header ? formats.header : nullptr);
        break;
    }
    case XlsxCell::Kind::WholeNumber:
    case XlsxCell::Kind::Money: {
        const qint64 value = cell.wholeValue();
        // Beyond 2^53 the cast to double can change the value: 2^53 + 1 would become 2^53. Such a
        // number is refused instead of being stored altered.
        if (value > XlsxCell::kMaxExactWhole || value < -XlsxCell::kMaxExactWhole)
            return QStringLiteral("nombre entier trop grand pour un tableur: %1").arg(value);
        const bool money = cell.kind() == XlsxCell::Kind::Money;
        lxw_format *format = money ? (header ? formats.headerMoney : formats.money)
                                   : (header ? formats.headerWhole : formats.whole);
        result = worksheet_write_number(sheet, r, c, double(value), format);
        break;
    }
    case XlsxCell::Kind::Number:
        // The file format has no way to store NaN or infinity as a number.
        if (!std::isfinite(cell.numberValue()))
            return QStringLiteral("nombre non fini");
        result = worksheet_write_number(sheet, r, c, cell.numberValue(), header ? formats.header : nullptr);
        break;
    case XlsxCell::Kind::Date: {
        const QDate d = cell.dateValue();
        // Refused here so that the message can name the date, before the library sees it.
        if (d.year() < 1900 || d.year() > 9999)
            return QStringLiteral("date hors des limites d'un tableur: %1").arg(d.toString(Qt::ISODate));
        lxw_datetime when{d.year(), d.month(), d.day(), 0, 0, 0.0};
        result = worksheet_write_datetime(sheet, r, c, &when, header ? formats.headerDate : formats.date);
        break;
    }
    case XlsxCell::Kind::Boolean:
        result = worksheet_write_boolean(sheet, r, c, cell.boolValue() ? 1 : 0, header ? formats.header : nullptr);
        break;
    }
    return result == LXW_NO_ERROR ? QString() : xlsxErrorText(result);
}

} // namespace

QString XlsxWriter::sheetName(const QString &wanted, const QStringList &taken)
{
    QString name;
    for (const QChar ch : wanted.trimmed()) {
        // Each refused character becomes an underscore, so "a/b" gives "a_b" and the length stays
        // the same.
        static const QString forbidden = QStringLiteral("[]:*?/\\");
        name += forbidden.contains(ch) || ch.category() == QChar::Other_Control ? QChar(u'_') : ch;
    }
    // A leading or trailing apostrophe is refused too.
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    // Catches a blank name as well as one made of apostrophes alone.
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Feuille");
    // Spreadsheets limit sheet names to 31 characters. The cut comes before the search for
    // duplicates, because two long names may become equal through it.
    name = name.left(31);
    auto isTaken = [&taken](const QString &candidate) {
        for (const QString &t : taken) {
            // Spreadsheets treat names that differ just in case as the same.
            if (t.compare(candidate, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    const QString base = name;
    for (int n = 2; isTaken(name); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        // Built from base, not from the last attempt, so suffixes don't pile up: "Ventes" leads to
        // "Ventes (2)", then "Ventes (3)". A base of 31 characters keeps 27 to make room for "
        // (2)".
        name = base.left(31 - suffix.size()) + suffix;
    }
    return name;
}

std::optional<QByteArray> XlsxWriter::write(const QList<XlsxSheet> &sheets, QString *error)
{
    // The error text is set on failure alone; a successful call leaves the caller's string
    // untouched.
    auto fail = [error](const QString &reason) -> std::optional<QByteArray> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (sheets.isEmpty())
        return fail(QStringLiteral("aucune feuille"));
    // Removes its folder when it goes out of scope, so it must live until the file has been read.
    QTemporaryDir dir;
    if (!dir.isValid())
        return fail(QStringLiteral("dossier temporaire indisponible"));
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("classeur.xlsx")));
    lxw_workbook *workbook = workbook_new(path.constData());
    if (!workbook)
        return fail(QStringLiteral("classeur impossible à créer"));
    // Closing also frees; an error found while filling still closes.
    const XlsxFormats formats = makeXlsxFormats(workbook);
    // Holds the first problem. From here to workbook_close the code breaks out of the loops
    // instead of returning, since an early return would leak the workbook.
    QString problem;
    QStringList names;
    for (const XlsxSheet &source : sheets) {
        const QString name = sheetName(source.name, names);
        names << name;
        if (source.rows.size() > kXlsxMaxRows) {
            problem = QStringLiteral("trop de lignes dans la feuille %1").arg(name);
            break;
        }
        lxw_worksheet *sheet = workbook_add_worksheet(workbook, name.toUtf8().constData());
        if (!sheet) {
            problem = QStringLiteral("feuille refusée: %1").arg(name);
            break;
        }
        for (int c = 0; c < source.columnWidths.size() && c < kXlsxMaxColumns; ++c) {
            // A width of 0 keeps the default, and widths past the last column are ignored, not
            // refused.
            if (source.columnWidths[c] > 0)
                worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), source.columnWidths[c], nullptr);
        }
        // The break in the inner loop leaves just the current row; the test on problem ends the
        // row loop.
        for (int r = 0; r < source.rows.size() && problem.isEmpty(); ++r) {
            const QList<XlsxCell> &row = source.rows[r];
            if (row.size() > kXlsxMaxColumns) {
                problem = QStringLiteral("trop de colonnes à la ligne %1").arg(r + 1);
                break;
            }
            for (int c = 0; c < row.size(); ++c) {
                // With headerRows at 1, row 0 alone gets the header formats.
                const QString cellProblem = writeXlsxCell(sheet, r, c, row[c], r < source.headerRows, formats);
                if (!cellProblem.isEmpty()) {
                    problem = QStringLiteral("%1 (feuille %2, ligne %3, colonne %4)")
                                  .arg(cellProblem, name)
                                  .arg(r + 1)
                                  .arg(c + 1);
                    break;
                }
            }
        }
        if (!problem.isEmpty())
            break;
    }
    const lxw_error closed = workbook_close(workbook);
    // A filling problem is reported ahead of a closing error, as it names the sheet and often the
    // cell.
    if (!problem.isEmpty())
        return fail(problem);
    if (closed != LXW_NO_ERROR)
        return fail(xlsxErrorText(closed));
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("classeur illisible après écriture"));
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return fail(QStringLiteral("classeur vide"));
    return bytes;
}

} // namespace app
