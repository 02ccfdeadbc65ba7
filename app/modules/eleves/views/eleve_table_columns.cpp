/*
 * Decides which columns the students table has at a given window width and how wide each one is.
 * One ordered list serves as the source, and the list of kinds is derived from it, so the two
 * cannot disagree.
 */
#include "app/modules/eleves/views/eleve_table_columns.h"

#include "app/core/constants/eleve_list_metrics.h"

namespace app {

QList<EleveTableColumns::Column> EleveTableColumns::forWidth(double windowWidth)
{
    const bool wide = EleveListMetrics::isWide(windowWidth);
    // In each column either the width or the flex is zero. On a wide window the flexible shares
    // are 3, 2, 2 and 2, so the name takes 3/9 of the space left; on a narrow one name and class
    // take half each.
    QList<Column> columns;
    columns << Column{Kind::Index, QStringLiteral("eleve_view_col_index"), wide ? 50 : 40, 0};
    columns << Column{Kind::Photo, QString(), wide ? 56 : 46, 0};
    columns << Column{Kind::Name, QStringLiteral("eleve_view_header_nom"), 0, wide ? 3 : 2};
    if (wide) {
        columns << Column{Kind::Matricule, QStringLiteral("eleve_view_matricule"), 0, 2};
        columns << Column{Kind::Genre, QStringLiteral("eleve_view_genre"), 80, 0};
    }
    columns << Column{Kind::Classe, QStringLiteral("eleve_view_classe"), 0, 2};
    // The group column has its own width test, apart from the wide one.
    if (EleveListMetrics::showsGroupColumn(windowWidth))
        columns << Column{Kind::Groupe, QStringLiteral("eleve_view_groupe"), wide ? 100 : 80, 0};
    if (wide) {
        columns << Column{Kind::Parent, QStringLiteral("eleve_view_header_parent_tutaire"), 0, 2};
        columns << Column{Kind::Telephone, QStringLiteral("eleve_view_telephone"), 110, 0};
    }
    columns << Column{Kind::Statut, QStringLiteral("eleve_view_statut"), wide ? 100 : 80, 0};
    columns << Column{Kind::Actions, QStringLiteral("eleve_view_actions"), wide ? 140 : 112, 0};
    return columns;
}

QList<EleveTableColumns::Kind> EleveTableColumns::kindsForWidth(double windowWidth)
{
    QList<Kind> kinds;
    for (const Column &column : forWidth(windowWidth))
        kinds << column.kind;
    return kinds;
}

} // namespace app
