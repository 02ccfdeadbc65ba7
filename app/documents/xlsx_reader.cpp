/*
 * Turns the bytes of a zipped workbook into sheets of typed cells. read() opens the archive, lists
 * the sheets, maps their relation ids to part names, loads the shared strings and date styles,
 * then parses the worksheets. That order matters because a cell may hold just an index into those
 * two tables, which travel in an XlsxReadContext. Helpers fail by throwing XlsxReadError, which
 * read() turns into an error text. The context also counts cells across the sheets, so kMaxCells
 * bounds the whole workbook.
 */
#include "app/documents/xlsx_reader.h"

#include <QBuffer>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace app {

namespace {

// The largest row and column accepted, counted from 1; column 16384 is XFD.
constexpr int kXlsxReadMaxRows = 1048576;
constexpr int kXlsxReadMaxColumns = 16384;
// The sheet's relation id is looked up by this namespace, so the prefix used in the file doesn't
// matter.
const QString kXlsxRelationshipsNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// Thrown inside the reader, turned into Result::error.
struct XlsxReadError : std::runtime_error {
    // The message travels as UTF-8 and is decoded the same way in read(), so accents survive.
    explicit XlsxReadError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// A part name inside the archive: forward slashes, no empty, "." or ".."
// segment, not absolute.
bool isPlainArchiveName(const QString &name)
{
    // Backslashes and colons are refused because some systems read them as separators or drive
    // letters.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1Char(':')))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    for (int i = 0; i < parts.size(); ++i) {
        // "xl/worksheets/" splits into "xl", "worksheets" and a last empty part, which passes; the
        // empty middle part of "xl//a" does not.
        const QString &part = parts[i];
        // A folder entry ends with "/".
        if (part.isEmpty() && i + 1 == parts.size())
            continue;
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

// "worksheets/sheet1.xml" from "xl/", or "/xl/x.xml" from the root;
// ".." may climb inside the archive, never above it.
QString resolveXlsxTarget(const QString &target)
{
    // Relative targets start at xl/ because the relationships being resolved belong to
    // xl/workbook.xml.
    const QString joined = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
    QStringList out;
    for (const QString &part : joined.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        // For "../docProps/app.xml" the list holds "xl", loses it here and ends as
        // "docProps/app.xml". One more ".." would find the list empty and throw.
        if (part == QLatin1String("..")) {
            if (out.isEmpty())
                throw XlsxReadError(QStringLiteral("chemin hors de l'archive: ") + target);
            out.removeLast();
            continue;
        }
        out << part;
    }
    const QString resolved = out.join(QLatin1Char('/'));
    // The loop lets backslashes and colons through and can end with nothing left, as for the
    // target "/"; those cases are caught here.
    if (!isPlainArchiveName(resolved))
        throw XlsxReadError(QStringLiteral("chemin refusé: ") + target);
    return resolved;
}

// minizip reading from memory: the stream is the archive's bytes and a
// position.
struct XlsxMemoryStream {
    // Borrowed from the archive object that owns it, so the stream must not outlive that object.
    const QByteArray *bytes = nullptr;
    qint64 position = 0;
};

// The opaque pointer set at opening time is itself the stream and becomes the handle, so there is
// one position and one handle at a time.
voidpf ZCALLBACK xlsxMemoryOpen(voidpf opaque, const void *, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    auto *stream = static_cast<XlsxMemoryStream *>(opaque);
    stream->position = 0;
    return stream;
}

uLong ZCALLBACK xlsxMemoryRead(voidpf, voidpf handle, void *buffer, uLong size)
{
    auto *stream = static_cast<XlsxMemoryStream *>(handle);
    // A read near the end returns fewer bytes than asked, and 0 at the end. With 10 bytes held and
    // the position at 8, a request for 4 copies 2.
    const qint64 available = std::max<qint64>(0, stream->bytes->size() - stream->position);
    const qint64 n = std::min<qint64>(available, qint64(size));
    if (n > 0)
        std::memcpy(buffer, stream->bytes->constData() + stream->position, size_t(n));
    stream->position += n;
    return uLong(n);
}

// The archive is opened for reading, so this reports that nothing was written.
uLong ZCALLBACK xlsxMemoryWrite(voidpf, voidpf, const void *, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK xlsxMemoryTell(voidpf, voidpf handle)
{
    return ZPOS64_T(static_cast<XlsxMemoryStream *>(handle)->position);
}

long ZCALLBACK xlsxMemorySeek(voidpf, voidpf handle, ZPOS64_T offset, int origin)
{
    auto *stream = static_cast<XlsxMemoryStream *>(handle);
    const qint64 size = stream->bytes->size();
    // The offset is unsigned. Checking it against the size first keeps the conversion to signed
    // and the addition below from overflowing.
    if (offset > ZPOS64_T(size))
        return -1;
    qint64 base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = stream->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = size;
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    // Landing exactly on the size is allowed, which is how the end is reached. Since offsets can't
    // be negative, a seek from the end succeeds just for offset 0.
    const qint64 target = base + qint64(offset);
    if (target < 0 || target > size)
        return -1;
    stream->position = target;
    return 0;
}

// Nothing to free here: the bytes and the stream belong to the archive object.
int ZCALLBACK xlsxMemoryClose(voidpf, voidpf)
{
    return 0;
}

// No error state is kept; failures show as short counts or as the results of open and seek.
int ZCALLBACK xlsxMemoryError(voidpf, voidpf)
{
    return 0;
}

// Holds the archive's bytes and the minizip handle that reads them. The handle keeps a pointer to
// m_stream, which points to m_bytes, so a copy would point into the original; that is why copying
// is disabled. Parts are read one after another, since minizip has one current file per handle.
class XlsxArchive {
public:
    explicit XlsxArchive(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        m_stream.bytes = &m_bytes;
        zlib_filefunc64_def functions{};
        functions.zopen64_file = xlsxMemoryOpen;
        functions.zread_file = xlsxMemoryRead;
        functions.zwrite_file = xlsxMemoryWrite;
        functions.ztell64_file = xlsxMemoryTell;
        functions.zseek64_file = xlsxMemorySeek;
        functions.zclose_file = xlsxMemoryClose;
        functions.zerror_file = xlsxMemoryError;
        functions.opaque = &m_stream;
        // The name is just a label, because xlsxMemoryOpen ignores it.
        m_zip = unzOpen2_64("memory", &functions);
        if (!m_zip)
            throw XlsxReadError(QStringLiteral("ce fichier n'est pas un classeur .xlsx (archive illisible)"));
        // Walks the whole directory before any part is read, so one refused name rejects the
        // workbook. Reaching the end of the list is the normal way out; another status is an
        // error.
        for (int status = unzGoToFirstFile(m_zip); status != UNZ_END_OF_LIST_OF_FILE; status = unzGoToNextFile(m_zip)) {
            if (status != UNZ_OK)
                throw XlsxReadError(QStringLiteral("archive illisible"));
            unz_file_info64 info{};
            // minizip reports the full name length even when the buffer cuts the name, so 1024
            // bytes or more are refused instead of being stored truncated.
            char name[1024];
            if (unzGetCurrentFileInfo64(m_zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK
                || info.size_filename >= sizeof name)
                throw XlsxReadError(QStringLiteral("archive illisible"));
            const QString entry = QString::fromUtf8(name, qsizetype(info.size_filename));
            if (!isPlainArchiveName(entry))
                throw XlsxReadError(QStringLiteral("nom de fichier refusé dans l'archive: ") + entry);
            m_names.insert(entry);
        }
    }
    ~XlsxArchive() { unzClose(m_zip); }
    XlsxArchive(const XlsxArchive &) = delete;
    XlsxArchive &operator=(const XlsxArchive &) = delete;

    bool has(const QString &name) const { return m_names.contains(name); }

    QByteArray part(const QString &name)
    {
        if (!has(name))
            throw XlsxReadError(QStringLiteral("partie manquante: ") + name);
        // The last argument of the search asks for a case-sensitive match, in line with the lookup
        // in m_names.
        const QByteArray utf8 = name.toUtf8();
        if (unzLocateFile(m_zip, utf8.constData(), 1) != UNZ_OK || unzOpenCurrentFile(m_zip) != UNZ_OK)
            throw XlsxReadError(QStringLiteral("partie illisible: ") + name);
        QByteArray out;
        char chunk[65536];
        for (;;) {
            // A negative count is an error and 0 is the end of the part.
            const int n = unzReadCurrentFile(m_zip, chunk, sizeof chunk);
            if (n < 0) {
                // The part is closed before throwing so that the handle isn't left with an open
                // file.
                unzCloseCurrentFile(m_zip);
                throw XlsxReadError(QStringLiteral("partie endommagée: ") + name);
            }
            if (n == 0)
                break;
            // Counts the bytes really unpacked, not the size the archive declares. The test comes
            // before the append, so the result never exceeds kMaxPartBytes; exactly that size
            // still passes.
            if (out.size() + n > XlsxReader::kMaxPartBytes) {
                unzCloseCurrentFile(m_zip);
                throw XlsxReadError(QStringLiteral("partie trop grande: ") + name);
            }
            out.append(chunk, n);
        }
        // Also checks the CRC of what was read.
        if (unzCloseCurrentFile(m_zip) != UNZ_OK)
            throw XlsxReadError(QStringLiteral("partie endommagée: ") + name);
        return out;
    }

private:
    QByteArray m_bytes;
    XlsxMemoryStream m_stream;
    unzFile m_zip = nullptr;
    QSet<QString> m_names;
};

// Refuses documents with a DTD (entity tricks) and reports XML errors.
bool nextXlsxToken(QXmlStreamReader &xml, const QString &part)
{
    // A parse error also makes atEnd() true. An error raised between two calls, for instance by
    // readElementText, is thereby thrown on the next call instead of passing for a normal end.
    if (xml.atEnd()) {
        if (xml.hasError())
            throw XlsxReadError(QStringLiteral("XML invalide dans %1: %2").arg(part, xml.errorString()));
        return false;
    }
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
        throw XlsxReadError(QStringLiteral("XML refusé dans ") + part);
    if (token == QXmlStreamReader::Invalid)
        throw XlsxReadError(QStringLiteral("XML invalide dans %1: %2").arg(part, xml.errorString()));
    // The end of the document gives false too, so callers' loops never handle that token.
    return token != QXmlStreamReader::EndDocument;
}

// The text of the <t> elements inside the current element (shared string
// item or inline string), phonetic runs left out.
QString readXlsxRichText(QXmlStreamReader &xml, const QString &part)
{
    // The caller has stopped on the opening tag. Its name is kept because the reader moves on, and
    // the matching closing tag ends the loop. Two runs holding "Ab" and "c" give "Abc".
    const QString end = xml.name().toString();
    QString text;
    // Counts the open elements from rPh inward. A t inside rPh raises it to 2, the two closing
    // tags bring it back to 0, and its text is never added.
    int skipDepth = 0;
    while (nextXlsxToken(xml, part)) {
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh") || skipDepth > 0)
                ++skipDepth;
            else if (xml.name() == QLatin1String("t"))
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (skipDepth > 0)
                --skipDepth;
            else if (xml.name() == end)
                break;
        }
    }
    if (xml.hasError())
        throw XlsxReadError(QStringLiteral("XML invalide dans %1: %2").arg(part, xml.errorString()));
    return text;
}

QList<QString> readXlsxSharedStrings(const QByteArray &bytes, const QString &part)
{
    QList<QString> strings;
    QXmlStreamReader xml(bytes);
    // Cells refer to these texts by position, so an item without text must still add an empty
    // string or later indexes would shift.
    while (nextXlsxToken(xml, part)) {
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings << readXlsxRichText(xml, part);
    }
    return strings;
}

// A number format that shows a date: day or year codes outside quoted
// texts and [..] sections.
bool isXlsxDateFormatCode(const QString &code)
{
    // dd/mm/yyyy is a date at its first letter, while [Red]0 and 0 "day" are not, since their d is
    // in brackets or quotes. Month letters alone don't count because m also means minutes, so
    // hh:mm stays a number.
    bool quoted = false;
    bool bracket = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar ch = code[i].toLower();
        // A backslash makes the next character literal, so both are skipped.
        if (ch == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && ch == QLatin1Char('['))
            bracket = true;
        else if (!quoted && ch == QLatin1Char(']'))
            bracket = false;
        else if (!quoted && !bracket && (ch == QLatin1Char('d') || ch == QLatin1Char('y')))
            return true;
    }
    return false;
}

bool isXlsxBuiltinDateFormat(int id)
{
    // Built-in formats are recognised by id alone. Ids 18 to 21 are left out because they show
    // just a time.
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

// For each cell style (index into cellXfs): does it show a date?
QList<bool> readXlsxDateStyles(const QByteArray &bytes, const QString &part)
{
    // Filled from the numFmt entries, which the format places before cellXfs, so the codes are
    // known by the time a style needs them.
    QHash<int, bool> customDates;
    QList<bool> styles;
    QXmlStreamReader xml(bytes);
    // xf elements also occur in cellStyleXfs. Counting those would shift the positions that cells
    // use as style indexes.
    bool inCellXfs = false;
    while (nextXlsxToken(xml, part)) {
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("numFmt")) {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                customDates.insert(id, isXlsxDateFormatCode(xml.attributes().value(QLatin1String("formatCode")).toString()));
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                // A missing numFmtId reads as 0, which is not a date format unless the part
                // defines it as one.
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                // A format defined in the part wins over the built-in meaning of the same id.
                styles << (customDates.contains(id) ? customDates.value(id) : isXlsxBuiltinDateFormat(id));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return styles;
}

// "BC12" -> (11, 54); false when it is not a reference inside the limits.
bool parseXlsxCellReference(QStringView ref, int &row, int &column)
{
    qsizetype i = 0;
    qint64 col = 0;
    // isLetter() also accepts other alphabets, hence the ASCII test.
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        // Base 26 without a zero digit: for "BC", B gives 2, then 2 * 26 + 3 = 55, stored below as
        // column 54.
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        // Tested on each letter, so a long run of letters can't overflow.
        if (col > kXlsxReadMaxColumns)
            return false;
        ++i;
    }
    // Both halves are required: "BC" and "12" are refused.
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    const qint64 r = ref.mid(i).toLongLong(&ok);
    if (!ok || r < 1 || r > kXlsxReadMaxRows)
        return false;
    // The outputs are written on success alone, so a refused reference leaves the caller's values
    // as they were.
    row = int(r - 1);
    column = int(col - 1);
    return true;
}

QDate xlsxSerialToDate(double serial, bool date1904)
{
    // The range test comes before the conversion to an integer, which is undefined for NaN or huge
    // values. An invalid date tells the caller to keep the number.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466) // 9999-12-31
        return {};
    // Spreadsheets count a 29 February 1900 that never existed. Starting at 30 December 1899
    // absorbs it for dates from 1 March 1900 on: 45292 gives 2024-01-01. In the 1904 system, day 0
    // is 1 January 1904.
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // The fraction is the time of day and is dropped, so 45292.75 gives the same date as 45292.
    return epoch.addDays(qint64(std::floor(serial)));
}

// Shared by the sheets of one workbook: the tables are filled before the first sheet, and cells
// keeps growing from sheet to sheet.
struct XlsxReadContext {
    QList<QString> sharedStrings;
    QList<bool> dateStyles;
    bool date1904 = false;
    qint64 cells = 0;
};

XlsxCell readXlsxCellValue(const QString &type, const QString &value, const QString &inlineText, int style,
                           const XlsxReadContext &context, const QString &where)
{
    // The type decides first; the style matters just for cells that reach the number branch at the
    // end. A bad index is an error, not a blank, so damaged text doesn't go unnoticed.
    if (type == QLatin1String("s")) {
        bool ok = false;
        const qint64 index = value.trimmed().toLongLong(&ok);
        if (!ok || index < 0 || index >= context.sharedStrings.size())
            throw XlsxReadError(QStringLiteral("indice de texte partagé invalide en %1").arg(where));
        return XlsxCell::text(context.sharedStrings.at(index));
    }
    if (type == QLatin1String("inlineStr"))
        return XlsxCell::text(inlineText);
    // Text results of formulas and error codes such as #DIV/0! are both kept as text.
    if (type == QLatin1String("str") || type == QLatin1String("e"))
        return XlsxCell::text(value);
    if (type == QLatin1String("b"))
        return XlsxCell::boolean(value.trimmed() == QLatin1String("1"));
    if (type == QLatin1String("d")) {
        // The first ten characters drop a time part: "2024-01-31T08:00:00" gives 2024-01-31.
        const QDate date = QDate::fromString(value.trimmed().left(10), Qt::ISODate);
        if (!date.isValid())
            throw XlsxReadError(QStringLiteral("date illisible en %1").arg(where));
        return XlsxCell::date(date);
    }
    // A cell that has a style but no value is common; it counts as empty.
    if (value.trimmed().isEmpty())
        return {};
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        throw XlsxReadError(QStringLiteral("nombre illisible en %1").arg(where));
    // A style of -1 or one past the table means no date. A serial outside the date range falls
    // through and stays a number instead of being lost.
    if (style >= 0 && style < context.dateStyles.size() && context.dateStyles[style]) {
        const QDate date = xlsxSerialToDate(number, context.date1904);
        if (date.isValid())
            return XlsxCell::date(date);
    }
    // 12.0 becomes the whole number 12 and 12.5 stays a decimal. The bound is tested before the
    // cast, which it keeps exact; larger values remain doubles.
    if (number == std::floor(number) && std::fabs(number) <= double(XlsxCell::kMaxExactWhole))
        return XlsxCell::whole(qint64(number));
    return XlsxCell::number(number);
}

XlsxSheet readXlsxWorksheet(const QByteArray &bytes, const QString &part, const QString &name,
                            XlsxReadContext &context)
{
    // headerRows keeps its default of 0, because bold rows are not detected on reading.
    XlsxSheet sheet;
    sheet.name = name;
    QXmlStreamReader xml(bytes);
    // Positions counted from 0, used when rows or cells carry no reference of their own. A
    // currentRow of -1 means that no row has started.
    int nextRow = 0;
    int currentRow = -1;
    int nextColumn = 0;
    while (nextXlsxToken(xml, part)) {
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes attrs = xml.attributes();
        if (xml.name() == QLatin1String("col")) {
            const int min = attrs.value(QLatin1String("min")).toInt();
            const int max = attrs.value(QLatin1String("max")).toInt();
            const double width = attrs.value(QLatin1String("width")).toDouble();
            // Missing attributes read as 0 and are refused here. The upper bound also limits the
            // resize below.
            if (min < 1 || max < min || max > kXlsxReadMaxColumns)
                throw XlsxReadError(QStringLiteral("largeur de colonne invalide dans ") + part);
            if (sheet.columnWidths.size() < max)
                sheet.columnWidths.resize(max);
            // The range counts from 1 and includes both ends: min 2 and max 3 set entries 1 and 2,
            // and a new entry 0 keeps width 0.
            for (int c = min; c <= max; ++c)
                sheet.columnWidths[c - 1] = width;
        } else if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = attrs.value(QLatin1String("r")).toInt(&ok);
            if (ok && (r < 1 || r > kXlsxReadMaxRows))
                throw XlsxReadError(QStringLiteral("ligne hors limites dans ") + part);
            // A row numbered 5 gives index 4 and makes 5 the next default; an unnumbered row takes
            // the index after the previous one.
            currentRow = ok ? r - 1 : nextRow;
            nextRow = currentRow + 1;
            nextColumn = 0;
        } else if (xml.name() == QLatin1String("c")) {
            if (currentRow < 0)
                throw XlsxReadError(QStringLiteral("cellule hors d'une ligne dans ") + part);
            // These defaults stand when the cell has no reference. A reference replaces both,
            // including the row.
            int row = currentRow;
            int column = nextColumn;
            const QStringView ref = attrs.value(QLatin1String("r"));
            if (!ref.isEmpty() && !parseXlsxCellReference(ref, row, column))
                throw XlsxReadError(QStringLiteral("référence de cellule invalide dans %1: %2").arg(part, ref.toString()));
            // Needed for cells without a reference, which could otherwise run past the last
            // column.
            if (column >= kXlsxReadMaxColumns)
                throw XlsxReadError(QStringLiteral("colonne hors limites dans ") + part);
            nextColumn = column + 1;
            const QString type = attrs.value(QLatin1String("t")).toString();
            bool styleOk = false;
            int style = attrs.value(QLatin1String("s")).toInt(&styleOk);
            if (!styleOk)
                style = -1;
            QString value;
            QString inlineText;
            // Reads the children up to the closing c tag. Each branch consumes its child entirely,
            // so that tag is the one that ends the loop. Formulas are skipped; their stored result
            // in v is what counts.
            while (nextXlsxToken(xml, part)) {
                if (xml.isStartElement()) {
                    if (xml.name() == QLatin1String("v"))
                        value = xml.readElementText();
                    else if (xml.name() == QLatin1String("is"))
                        inlineText = readXlsxRichText(xml, part);
                    else
                        xml.skipCurrentElement();
                } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
                    break;
                }
            }
            // Positions in messages count from 1, as a spreadsheet shows them.
            const QString where = QStringLiteral("%1 ligne %2 colonne %3").arg(name).arg(row + 1).arg(column + 1);
            const XlsxCell cell = readXlsxCellValue(type, value, inlineText, style, context, where);
            // Empty cells don't enlarge the grid, so formatted blank areas cost nothing.
            if (cell.isEmpty())
                continue;
            // Rows and columns before this cell are filled with empty cells.
            const qint64 added = qMax<qint64>(0, row + 1 - sheet.rows.size())
                                 + qMax<qint64>(0, column + 1 - (row < sheet.rows.size() ? sheet.rows[row].size() : 0));
            // On an empty sheet, a cell at row 2 and column 3 (from 0) adds 3 rows and 4 cells, so
            // 7. The total is tested before resizing, so a refused cell allocates nothing.
            context.cells += added;
            if (context.cells > XlsxReader::kMaxCells)
                throw XlsxReadError(QStringLiteral("classeur trop grand"));
            // Lists only grow here, so rows or cells that arrive out of order keep what was
            // stored. A repeated position takes the later value.
            if (sheet.rows.size() <= row)
                sheet.rows.resize(row + 1);
            // Taken after the resize, which may move the rows and would invalidate an earlier
            // reference.
            QList<XlsxCell> &cells = sheet.rows[row];
            if (cells.size() <= column)
                cells.resize(column + 1);
            cells[column] = cell;
        }
    }
    return sheet;
}

// The workbook part gives names and order, the relationships give the parts; the relation id joins
// them.
struct XlsxSheetEntry {
    QString name;
    QString relationId;
};

} // namespace

XlsxReader::Result XlsxReader::read(const QByteArray &bytes)
{
    Result result;
    try {
        XlsxArchive archive(bytes);
        const QString workbookPart = QStringLiteral("xl/workbook.xml");
        const QString relsPart = QStringLiteral("xl/_rels/workbook.xml.rels");

        QList<XlsxSheetEntry> entries;
        XlsxReadContext context;
        {
            // The block frees this XML before the next part is unpacked.
            QXmlStreamReader xml(archive.part(workbookPart));
            while (nextXlsxToken(xml, workbookPart)) {
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == QLatin1String("workbookPr")) {
                    const QStringView flag = xml.attributes().value(QLatin1String("date1904"));
                    // Needed before any worksheet is read, since it moves the start date of the
                    // serials.
                    context.date1904 = flag == QLatin1String("1") || flag == QLatin1String("true");
                } else if (xml.name() == QLatin1String("sheet")) {
                    XlsxSheetEntry entry;
                    entry.name = xml.attributes().value(QLatin1String("name")).toString();
                    entry.relationId = xml.attributes().value(kXlsxRelationshipsNs, QLatin1String("id")).toString();
                    entries << entry;
                }
            }
        }
        if (entries.isEmpty())
            throw XlsxReadError(QStringLiteral("le classeur n'a aucune feuille"));

        QHash<QString, QString> targets; // relation id -> part
        QString sharedStringsPart;
        QString stylesPart;
        {
            QXmlStreamReader xml(archive.part(relsPart));
            while (nextXlsxToken(xml, relsPart)) {
                if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship"))
                    continue;
                const QXmlStreamAttributes attrs = xml.attributes();
                // External targets are addresses outside the archive. Skipping them first keeps
                // resolveXlsxTarget from rejecting the workbook over a link.
                if (attrs.value(QLatin1String("TargetMode")) == QLatin1String("External"))
                    continue;
                const QString target = resolveXlsxTarget(attrs.value(QLatin1String("Target")).toString());
                const QStringView type = attrs.value(QLatin1String("Type"));
                // Just the ending is compared, so the namespace in front may vary.
                if (type.endsWith(QLatin1String("/sharedStrings")))
                    sharedStringsPart = target;
                else if (type.endsWith(QLatin1String("/styles")))
                    stylesPart = target;
                targets.insert(attrs.value(QLatin1String("Id")).toString(), target);
            }
        }
        // Both parts are optional. Without shared strings, a cell that refers to one fails later;
        // without styles, date serials are read as plain numbers.
        if (!sharedStringsPart.isEmpty())
            context.sharedStrings = readXlsxSharedStrings(archive.part(sharedStringsPart), sharedStringsPart);
        if (!stylesPart.isEmpty())
            context.dateStyles = readXlsxDateStyles(archive.part(stylesPart), stylesPart);

        // Sheets come out in workbook order, whatever the order of the relationships.
        for (const XlsxSheetEntry &entry : entries) {
            const QString part = targets.value(entry.relationId);
            if (part.isEmpty())
                throw XlsxReadError(QStringLiteral("feuille sans partie: ") + entry.name);
            result.sheets << readXlsxWorksheet(archive.part(part), part, entry.name, context);
        }
    } catch (const XlsxReadError &e) {
        // Drops the sheets finished before the failure, so an error never comes with partial data.
        result.sheets.clear();
        result.error = QString::fromStdString(e.what());
    } catch (const std::bad_alloc &) {
        // Running out of memory is reported like the cell limit instead of leaving read() as an
        // exception.
        result.sheets.clear();
        result.error = QStringLiteral("classeur trop grand");
    }
    return result;
}

} // namespace app
