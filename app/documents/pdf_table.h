#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace app {

// A table that flows over pages: the header row is drawn again at the top
// of every page it continues on. Column widths share the text width in
// proportion to their weights; cell texts wrap.
struct PdfTable {
    struct Column {
        QString title;
        double weight = 1.0;
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    QList<Column> columns;
    QList<QStringList> rows;
    double fontSize = 9; // points
    QColor headerBackground = QColor(0x1A, 0x52, 0x76);
    QColor headerText = Qt::white;
    QColor stripe = QColor(0xF2, 0xF5, 0xF8); // every other row; invalid: none
    QColor gridLine = QColor(0xB0, 0xBE, 0xC5);
};

} // namespace app
