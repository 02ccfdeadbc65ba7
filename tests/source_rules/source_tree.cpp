/*
 * Loads source files and searches their text with regular expressions for patterns the rule tests
 * forbid or collect. The searches do not run on the raw text: strippedSource first drops comments
 * and, on request, the contents of literals, so that a word in a comment or message is not taken
 * for code. It keeps the line breaks it meets in comments, because line numbers are found by
 * counting breaks before a match. Most searches return plain line numbers, which the tests pair
 * with the file's path.
 */
#include "tests/source_rules/source_tree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>

namespace sourcerules {

// Paths are made relative to the source root because the rules compare them with prefixes such as
// "app/modules/". A file that cannot be opened is left out without an error, and a file reached
// through two overlapping folders appears twice.
QList<SourceFile> sourceFiles(const QStringList &folders)
{
    const QDir root(QStringLiteral(TAVELO_SOURCE_DIR));
    QList<SourceFile> files;
    for (const QString &folder : folders) {
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            files.append({root.relativeFilePath(path), QString::fromUtf8(file.readAll())});
        }
    }
    // Directory order depends on the file system; sorting by path gives test reports a stable
    // order.
    std::sort(files.begin(), files.end(), [](const SourceFile &a, const SourceFile &b) { return a.path < b.path; });
    return files;
}

namespace {

// Walks the text once, one character at a time, with a state that says whether it is in code, a
// comment or a literal. Quotes are written out in both modes, so with keepLiterals off "abc"
// becomes "" and the code around it keeps its shape.
QString strippedSource(const QString &text, bool keepLiterals)
{
    QString out;
    out.reserve(text.size());
    enum { Code, Line, Block, String, Char } state = Code;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        // Handled before the states so that a break inside a block comment is kept too. It ends a
        // line comment but leaves a block comment open.
        if (c == QLatin1Char('\n')) {
            if (state == Line)
                state = Code;
            out += c;
            continue;
        }
        switch (state) {
        case Code:
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                state = Line;
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                state = Block;
                ++i;
            } else if (c == QLatin1Char('"')) {
                state = String;
                out += c;
            } else if (c == QLatin1Char('\'')) {
                state = Char;
                out += c;
            } else {
                out += c;
            }
            break;
        case Line:
            break;
        case Block:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                state = Code;
                ++i;
            }
            break;
        case String:
        case Char:
            if (c == QLatin1Char('\\')) {
                if (keepLiterals) {
                    out += c;
                    if (i + 1 < text.size() && next != QLatin1Char('\n'))
                        out += next;
                }
                ++i;
                if (keepLiterals) {
                    out += c;
                    if (i < text.size())
                        out += text.at(i);
                }
            } else if (c == QLatin1Char(state == String ? '"' : '\'')) {
                // Only the quote that opened the literal closes it; an apostrophe inside a string
                // does not.
                state = Code;
                out += c;
            } else if (keepLiterals) {
                out += c;
            }
            break;
        }
    }
    return out;
}

} // namespace

QString codeOnly(const QString &text, bool keepLiterals)
{
    return strippedSource(text, keepLiterals);
}

QString withoutComments(const QString &text)
{
    return strippedSource(text, true);
}

QList<KeyUse> translationKeysUsed(const QString &text, bool menuTable)
{
    // The closing quote must follow characters that are neither quotes nor backslashes, so a key
    // containing an escape is not collected.
    static const QRegularExpression lookups(QStringLiteral(
        R"re(\b(?:t|tr|trParams|lookup|tc|notifyError|validationKey|fromKey)\(\s*(?:(?:QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8)\(\s*)?"([^"\\]*)")re"));
    static const QRegularExpression menu(QStringLiteral(R"re(\b(?:entry|group)\(\s*"([^"\\]*)")re"));
    // Literals must stay here, since the keys are inside them.
    const QString code = withoutComments(text);
    QList<KeyUse> found;
    const auto collect = [&](const QRegularExpression &pattern) {
        for (auto it = pattern.globalMatch(code); it.hasNext();) {
            const auto match = it.next();
            // The line is where the call begins, even if the key itself stands on a later line.
            found.append({match.captured(1), int(code.left(match.capturedStart()).count(QLatin1Char('\n'))) + 1});
        }
    };
    // Menu keys are appended after all lookup keys, so the list is not in line order; a key used
    // twice is listed twice.
    collect(lookups);
    if (menuTable)
        collect(menu);
    return found;
}

// Takes the text from each co_await to the next semicolon as its operand and looks for a question
// mark there. The line reported is that of the co_await, so a conditional on the second line of a
// call still counts for the first. In `c ? co_await a : b` the question mark comes before the
// co_await and is not reported.
QList<int> conditionalsInsideCoAwait(const QString &text)
{
    const QString code = codeOnly(text);
    static const QRegularExpression coAwait(QStringLiteral("\\bco_await\\b"));
    QList<int> lines;
    for (auto it = coAwait.globalMatch(code); it.hasNext();) {
        const auto match = it.next();
        const qsizetype start = match.capturedStart();
        qsizetype end = code.indexOf(QLatin1Char(';'), start);
        // With no semicolon left, the operand runs to the end of the text.
        if (end < 0)
            end = code.size();
        if (code.mid(start, end - start).contains(QLatin1Char('?')))
            lines.append(int(code.left(start).count(QLatin1Char('\n'))) + 1);
    }
    return lines;
}

QList<int> membersMovedByCoReturn(const QString &text)
{
    const QString code = codeOnly(text);
    // The semicolon must follow the member's name directly, which spares `co_return
    // m_connection.get();`.
    static const QRegularExpression memberReturn(QStringLiteral("\\bco_return\\s+\\*?\\s*m_\\w+\\s*;"));
    QList<int> lines;
    for (auto it = memberReturn.globalMatch(code); it.hasNext();)
        lines.append(int(code.left(it.next().capturedStart()).count(QLatin1Char('\n'))) + 1);
    return lines;
}

namespace {

int lineOf(const QString &text, qsizetype position)
{
    return int(text.left(position).count(QLatin1Char('\n'))) + 1;
}

// Keeps one entry per line, since two searches can hit the same one: `#include <QMessageBox>` in a
// controller breaks both the include rule and the name rule.
void addLine(QList<int> &lines, int line)
{
    if (!lines.contains(line))
        lines.append(line);
}

} // namespace

QList<int> hexColourLiterals(const QString &text)
{
    const QString code = codeOnly(text, true);
    static const QRegularExpression literal(QStringLiteral("\"(?:[^\"\\\\\\n]|\\\\.)*\""));
    // The lookahead refuses other lengths: in "#1A52" the three-digit form matches 1A5 but is
    // followed by another digit, so nothing is found.
    static const QRegularExpression hex(
        QStringLiteral("#(?:[0-9A-Fa-f]{8}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{3})(?![0-9A-Za-z_])"));
    static const QRegularExpression numeric(
        QStringLiteral("\\bQColor(?:\\s+\\w+)?\\s*(?:\\(|\\{|::fromRgba?\\s*\\()\\s*0[xX][0-9A-Fa-f]"));
    QList<int> lines;
    for (auto it = literal.globalMatch(code); it.hasNext();) {
        const auto match = it.next();
        const auto found = hex.match(match.captured(0));
        // The offset of the # is added to the start of its literal to get a position in the whole
        // text.
        if (found.hasMatch())
            addLine(lines, lineOf(code, match.capturedStart() + found.capturedStart()));
    }
    // The second search uses emptied literals, so QColor(0x...) quoted in a string is not counted.
    const QString bare = codeOnly(text);
    for (auto it = numeric.globalMatch(bare); it.hasNext();)
        addLine(lines, lineOf(bare, it.next().capturedStart()));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// `SyncStep step(name);` counts as a variable, while `SyncStep pull(Db &db)` is taken for a
// function declaration because a type and a name stand in the parentheses.
QList<int> handBuiltSyncSteps(const QString &text)
{
    const QString code = codeOnly(text);
    // A step value or variable, a run assigned or wrapped, a lambda over a
    // run's fence, or a run's result made by hand. A function returning a
    // step (empty parentheses, or a parameter declared as a type and a name)
    // builds none itself.
    static const QRegularExpression built(QStringLiteral(
        "\\bSyncStep\\b\\s*(?:\\{|\\(|[A-Za-z_]\\w*\\s*(?:[{=;]|\\((?!\\s*\\)|\\s*const\\b"
        "|\\s*[A-Za-z_][\\w:<>]*(?:\\s*[&*]+\\s*|\\s+)[A-Za-z_]\\w*\\s*[,)=])))"
        "|\\bfinishedUnder\\s*\\("
        "|\\.\\s*run\\s*=(?!=)"
        "|\\]\\s*\\(\\s*(?:const\\s+)?(?:app::)?SyncFence\\b"
        "|\\bSyncStepResult\\b"));
    QList<int> lines;
    for (auto it = built.globalMatch(code); it.hasNext();)
        addLine(lines, lineOf(code, it.next().capturedStart()));
    return lines;
}

QList<int> breakpointComparisons(const QString &text)
{
    const QString code = codeOnly(text);
    static const QString numbers = QStringLiteral("(?:600|800|900|1000|1024|1200|1280|1400)(?:\\.0*)?(?:[fF])?");
    // The lookbehind keeps shifts and arrows out, so `x << 600` is no comparison. The lookahead
    // stops 600 from matching inside 6000 or 600.5.
    static const QRegularExpression after(QStringLiteral("(?<![<>\\-])[<>]=?\\s*") + numbers
                                          + QStringLiteral("(?![0-9.])"));
    // Covers the number on the left, as in `600 <= w`; 1600 and `600 << n` do not match.
    static const QRegularExpression before(QStringLiteral("(?<![0-9A-Za-z_.])") + numbers
                                           + QStringLiteral("\\s*[<>]=?(?![<>=])"));
    QList<int> lines;
    for (const QRegularExpression *pattern : {&after, &before}) {
        for (auto it = pattern->globalMatch(code); it.hasNext();)
            addLine(lines, lineOf(code, it.next().capturedStart()));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The path picks the checks: outside app/modules/ there are none, a controller gets both, and
// other feature files get only the QMessageBox search.
QList<int> controllerRuleBreaks(const QString &path, const QString &text, const QStringList &widgetHeaders)
{
    static const QRegularExpression controllerPath(QStringLiteral("^app/modules/[^/]+/controllers/"));
    static const QRegularExpression include(
        QStringLiteral("^[ \\t]*#[ \\t]*include[ \\t]*([\"<])([^\">\\n]+)[\">]"), QRegularExpression::MultilineOption);
    static const QRegularExpression messageBox(QStringLiteral("\\bQMessageBox\\b"));
    QList<int> lines;
    if (!path.startsWith(QLatin1String("app/modules/")))
        return lines;
    // Quoted header paths are string literals to the stripper, so they must be kept for the
    // include check.
    const QString code = codeOnly(text, true);
    if (controllerPath.match(path).hasMatch()) {
        for (auto it = include.globalMatch(code); it.hasNext();) {
            const auto match = it.next();
            const QString header = match.captured(2).trimmed();
            const bool quoted = match.captured(1) == QLatin1String("\"");
            bool refused = false;
            if (quoted && header.startsWith(QLatin1String("app/widgets/")))
                refused = header != QLatin1String("app/widgets/text_controller.h");
            if (quoted && (header.contains(QLatin1String("/views/")) || header.startsWith(QLatin1String("views/"))))
                refused = true;
            QString name = header;
            if (name.startsWith(QLatin1String("QtWidgets/")))
                name = name.mid(int(qstrlen("QtWidgets/")));
            // <QLabel> is refused through the list, <QtWidgets/QLabel> by its prefix and
            // <QtWidgets> by its name, so the last two need no list.
            if (header == QLatin1String("QtWidgets") || (!quoted && widgetHeaders.contains(name))
                || header.startsWith(QLatin1String("QtWidgets/")))
                refused = true;
            if (refused)
                addLine(lines, lineOf(code, match.capturedStart()));
        }
    }
    // Literals emptied: a message that mentions the name is no use of it.
    const QString bare = codeOnly(text);
    for (auto it = messageBox.globalMatch(bare); it.hasNext();)
        addLine(lines, lineOf(bare, it.next().capturedStart()));
    // The two searches each run from the top, so their lines need merging into one order.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// If the folder does not exist the list is empty, so a caller should check for a known name such
// as QWidget before relying on it.
QStringList qtWidgetHeaders()
{
    QStringList names;
    const QDir folder(QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets"));
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files))
        names << entry.fileName();
    return names;
}

} // namespace sourcerules
