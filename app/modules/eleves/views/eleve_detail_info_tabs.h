#pragma once

#include <QColor>
#include <QVariantMap>

class QWidget;

namespace app {

// The personal and the parent tabs of the student page, built from the
// student map the page shows (each a scrolling column of cards).
class EleveDetailInfoTabs
{
public:
    // Identity (full name, matricule, gender, birth date and place) and
    // contact cards.
    static QWidget *personalTab(const QVariantMap &eleve, const QColor &accent, QWidget *parent = nullptr);
    // The parent account's card; a placeholder without one.
    static QWidget *parentTab(const QVariantMap &utilisateur, const QColor &accent, QWidget *parent = nullptr);
    // A scrolling column around `content`.
    static QWidget *scrolling(QWidget *content, const QString &objectName, QWidget *parent);
};

} // namespace app
