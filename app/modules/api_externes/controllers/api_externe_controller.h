#pragma once

#include "app/data/models/api_externe.h"
#include "app/shell/kit/list_controller.h"

#include <QCoroTask>

namespace app {

class ApiExterneApiService;
class ApiExterneForm;

// The "/api-externes" screen's controller: the kit's list of the
// establishment's external accounts, 30 a page (back end first, the local
// page of the same query otherwise; the newest load wins), searched 500 ms
// after the last keystroke; the table or cards switch; the account form,
// the deletion after a question and the connection test. Rights: the view
// key only lists; every write and the test need "modifier_configuration"
// (read again, with the view key, each time the screen is shown).
class ApiExterneController : public ListController<ApiExterne>
{
    Q_OBJECT
public:
    static inline const QString kPermissionResource = QStringLiteral("api_externe");
    static inline const QString kViewKey = QStringLiteral("afficher_api_externe");
    static inline const QString kWriteKey = QStringLiteral("modifier_configuration");
    static constexpr int kSearchDelayMs = 500;
    static constexpr int kPageSize = 30;

    explicit ApiExterneController(ApiExterneApiService &service, QObject *parent = nullptr);
    ~ApiExterneController() override;

    // Screen entry and return: the rights are read again, then the list is
    // loaded (the first time) or read again.
    QCoro::Task<void> refreshOnScreenEnter();

    // Writing and testing ("modifier_configuration").
    bool canWrite() const { return canEdit(); }

    bool isTableView() const { return m_tableView; }
    void toggleViewMode();

    ApiExterneForm *form() const { return m_form; }
    // False (and the no-permission notice) without the right.
    bool showForm();
    // Fills the form from the account's list record at once and asks for
    // its details.
    bool editItem(const ApiExterne &account);
    // Checks, waits for the edited account's details, then creates or
    // saves; true when the dialog may close.
    QCoro::Task<bool> submitForm();
    // After a question.
    QCoro::Task<bool> deleteItem(ApiExterne account);
    // Tells the back end's verdict; true when the connection works.
    QCoro::Task<bool> testConnection(ApiExterne account);

Q_SIGNALS:
    void viewChanged();

private:
    QCoro::Task<void> loadItemDetails(ApiExterne account);
    QCoro::Task<bool> submitChecked();
    void applyRights();

    ApiExterneApiService &m_service;
    ApiExterneForm *m_form = nullptr;
    bool m_entered = false;
    bool m_tableView = true;
};

} // namespace app
