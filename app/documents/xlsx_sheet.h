#pragma once

#include "app/documents/xlsx_cell.h"

#include <QList>
#include <QString>

namespace app {

// One worksheet: its name, column widths (in characters; 0 keeps the
// default) and rows of typed cells from the top-left corner.
struct XlsxSheet {
    QString name;
    QList<double> columnWidths;
    QList<QList<XlsxCell>> rows;
    int headerRows = 0; // written in bold

    // The cell at (row, column) from 0; empty outside the rows given.
    XlsxCell cell(int row, int column) const
    {
        if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size())
            return {};
        return rows[row][column];
    }
};

} // namespace app
