#pragma once

#include <QList>
#include <QString>

namespace app {

// The columns of the students table for a window width: which cells a row
// has, in order, their header keys and their widths (a fixed width in
// logical pixels, or a share of what is left).
class EleveTableColumns
{
public:
    enum class Kind { Index, Photo, Name, Matricule, Genre, Classe, Groupe, Parent, Telephone, Statut, Actions };

    struct Column
    {
        Kind kind;
        // Empty for the photo cell.
        QString headerKey;
        // Fixed width, or 0 for a flexible column.
        int width = 0;
        int flex = 0;
    };

    static QList<Column> forWidth(double windowWidth);
    static QList<Kind> kindsForWidth(double windowWidth);
};

} // namespace app
