#pragma once

#include "app/core/constants/theme_tokens.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>

namespace app {

struct PendingSyncItem;

// What the pending-changes screen shows for a group key and an item status:
// category label and icon, status label and colour, and the rows of the
// detail sheet.
class PendingSyncLabels {
public:
    static QColor red700() { return ThemeTokens::current().error; }
    static QColor red800() { return ThemeTokens::current().error.darker(110); }
    static QColor red50() { return ThemeTokens::current().errorContainer; }
    static QColor red200() { return ThemeTokens::current().errorBorder; }
    static QColor orange800() { return ThemeTokens::current().warning; }
    static QColor orange700() { return ThemeTokens::current().warning.lighter(108); }
    static QColor blueGrey() { return ThemeTokens::current().textSecondary; }
    static QColor grey200() { return ThemeTokens::current().border; }
    static QColor green() { return ThemeTokens::current().success; }
    // The school's navigation-bar colour.
    static QColor accent();

    // The translated label; the key itself where none is kept.
    static QString categoryLabel(const QString &key);
    // A glyph standing for the category; a crossed-out cloud by default.
    // The name of the category's icon in the icon set.
    static QString categoryIcon(const QString &key);
    static QString statusLabel(const QString &syncStatus);
    static QColor statusColor(const QString &syncStatus);
    static QString actionLabel(const QString &syncStatus);

    // Category, action, status, local id, creation date, then the details;
    // a row whose label (in lower case) was already shown is dropped.
    static QList<QPair<QString, QString>> detailRows(const QString &groupKey, const PendingSyncItem &item);
    static QString dateTimeText(const QDateTime &value);
};

} // namespace app
