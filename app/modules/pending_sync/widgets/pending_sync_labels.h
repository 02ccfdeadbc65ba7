#pragma once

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
    static QColor red700() { return QColor(0xD3, 0x2F, 0x2F); }
    static QColor red800() { return QColor(0xC6, 0x28, 0x28); }
    static QColor red50() { return QColor(0xFF, 0xEB, 0xEE); }
    static QColor red200() { return QColor(0xEF, 0x9A, 0x9A); }
    static QColor orange800() { return QColor(0xEF, 0x6C, 0x00); }
    static QColor orange700() { return QColor(0xF5, 0x7C, 0x00); }
    static QColor blueGrey() { return QColor(0x60, 0x7D, 0x8B); }
    static QColor grey200() { return QColor(0xEE, 0xEE, 0xEE); }
    static QColor green() { return QColor(0x4C, 0xAF, 0x50); }
    // The school's navigation-bar colour.
    static QColor accent();

    // The translated label; the key itself where none is kept.
    static QString categoryLabel(const QString &key);
    // A glyph standing for the category; a crossed-out cloud by default.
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
