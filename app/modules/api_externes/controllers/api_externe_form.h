#pragma once

#include "app/data/models/api_externe.h"
#include "app/services/api_externes/api_externe_api_service.h"
#include "app/utils/validation/form_controller.h"

#include <QMap>

#include <optional>

namespace app {

// The external account form. Creating, it starts empty (method GET,
// time-out 30). Editing, it takes the account's list record at once, then
// its details when they arrive (a field the user already changed keeps the
// typed value); the edited account is the one chosen, whatever an earlier
// opening loaded. The token and secret key are never filled in: typed, they
// replace the stored ones; left empty, the stored ones stay.
class ApiExterneForm : public FormController
{
    Q_OBJECT
public:
    static inline const QString kNom = QStringLiteral("nom");
    static inline const QString kType = QStringLiteral("type");
    static inline const QString kUrl = QStringLiteral("url");
    static inline const QString kMethod = QStringLiteral("method");
    static inline const QString kPort = QStringLiteral("port_api");
    static inline const QString kTimeout = QStringLiteral("timeout");
    static inline const QString kToken = QStringLiteral("token");
    static inline const QString kSecret = QStringLiteral("secret_key");
    static inline const QString kDefaultMethod = QStringLiteral("GET");
    static inline const QString kDefaultTimeout = QStringLiteral("30");

    // The five methods offered, in order.
    static QStringList methods();

    enum class Details { None, Loading, Ready, Failed };

    explicit ApiExterneForm(QObject *parent = nullptr);

    void startCreate();
    void startEdit(const ApiExterne &account);
    // The details of the account being edited; ignored for another one.
    void applyDetails(const ApiExterne &details);
    void detailsFailed(const QString &id);

    bool isEditing() const { return m_editing.has_value(); }
    const std::optional<ApiExterne> &edited() const { return m_editing; }
    Details details() const { return m_details; }
    // The stored credentials of the edited account (never their values).
    bool editedHasToken() const;
    bool editedHasSecret() const;

    // The values to save: trimmed texts, the credentials only when typed.
    ApiExterneApiService::Fields fields() const;

Q_SIGNALS:
    void modeChanged();
    // The details load of the edited account ended, either way.
    void detailsSettled();

private:
    void fill(const ApiExterne &account, bool onlyUntouched);

    std::optional<ApiExterne> m_editing;
    Details m_details = Details::None;
    // What the list record put in each field, to tell the user's edits.
    QMap<QString, QString> m_filled;
};

} // namespace app
