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

// The text with comments removed and string and character literals emptied
// (kept with `keepLiterals`); line breaks are kept, so line numbers stay true.
QString codeOnly(const QString &text, bool keepLiterals = false);

// The text with comments removed; literals and line breaks are kept.
QString withoutComments(const QString &text);

// Lines (1-based) where a co_await operand holds a conditional operator.
QList<int> conditionalsInsideCoAwait(const QString &text);

// Lines (1-based) where a co_return hands back a member as it stands
// (`co_return m_value;`, `co_return *m_value;`).
QList<int> membersMovedByCoReturn(const QString &text);

struct KeyUse {
    QString key;
    int line = 0;
};

// The translation keys a source names as written literals: the first
// argument of the lookups (t, tr, trParams, lookup) and of the helpers that
// hand a key on (tc, notifyError, validationKey, fromKey), bare or wrapped
// in QStringLiteral, QLatin1String or QString::fromLatin1/fromUtf8; with
// `menuTable`, also the first argument of the menu's entry and group.
QList<KeyUse> translationKeysUsed(const QString &text, bool menuTable = false);

// Lines (1-based) with a colour written as a literal: "#1A5276" (3, 6 or 8
// digits) inside a string, or QColor(0x1A, ...), QColor::fromRgb(0x...) in code.
QList<int> hexColourLiterals(const QString &text);

// Lines (1-based) that build a synchronisation step by hand: a SyncStep
// value or variable, a run assigned (`.run =`) or wrapped (finishedUnder), a
// lambda taking a SyncFence, or a SyncStepResult.
QList<int> handBuiltSyncSteps(const QString &text);

// Lines (1-based) comparing with a screen-width breakpoint number (600, 800,
// 900, 1000, 1024, 1200, 1280, 1400) instead of ResponsiveLayout.
QList<int> breakpointComparisons(const QString &text);

// Lines (1-based) that break the controller rule for the file at `path`
// (relative to the source root). A file under app/modules/*/controllers/
// may not include a header of app/widgets/ (but the plain text model
// text_controller.h), a views/ header or a header of the Qt Widgets module
// (`widgetHeaders`: the names of that module's headers, "QLabel"). No file
// under app/modules names QMessageBox.
QList<int> controllerRuleBreaks(const QString &path, const QString &text, const QStringList &widgetHeaders);

// The header names of the installed Qt Widgets module ("QWidget", "QLabel",
// "qwidget.h"...).
QStringList qtWidgetHeaders();

} // namespace sourcerules
