#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads the project's own sources, for tests of rules the compiler does not
// check.
namespace sourcerules {

struct SourceFile {
    QString path; // relative to the source root, "app/main.cpp"
    QString text;
};

// Every .h and .cpp below the given folders of the source root.
QList<SourceFile> sourceFiles(const QStringList &folders);

// The text with comments removed and string and character literals emptied;
// line breaks are kept, so line numbers stay true.
QString codeOnly(const QString &text);

// Lines (1-based) where a co_await operand holds a conditional operator.
QList<int> conditionalsInsideCoAwait(const QString &text);

} // namespace sourcerules
