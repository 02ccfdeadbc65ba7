#pragma once

#include "app/shell/kit/controller_base.h"

#include <QString>

namespace app {

// The fee configuration screen's choice of tab: "scolarite", "inscription"
// or "fournitures" (any other value shows the registration fees). Each
// visit of the route starts on the tab its arguments name, else tuition.
class FraisController : public ControllerBase
{
    Q_OBJECT
public:
    static inline const QString kScolarite = QStringLiteral("scolarite");
    static inline const QString kInscription = QStringLiteral("inscription");
    static inline const QString kFournitures = QStringLiteral("fournitures");
    static inline const QString kPermissionResource = QStringLiteral("frais_scolarite");

    explicit FraisController(QString initialTab = kScolarite, QObject *parent = nullptr);

    QString selectedFraisType() const { return m_selected; }
    void select(const QString &type);

    // The rights read again from the back end (screen entry, the menu on
    // the route already shown).
    void refreshOnScreenEnter();

Q_SIGNALS:
    void selectedChanged(const QString &type);
    void permissionsRefreshed();

private:
    QString m_selected;
};

} // namespace app
