#pragma once

#include "app/data/models/type_document.h"
#include "app/shell/kit/list_controller.h"

#include <QCoroTask>

namespace app {

class TypeDocumentApiService;
class TypeDocumentForm;

// The "/types-document" screen's controller: the kit's list of the
// establishment's document types, 30 a page (back end first, the local page
// of the same query otherwise; the newest load wins and a reload asked
// meanwhile replaces the one under way), searched 500 ms after the last
// keystroke; the table or grid layout; the type form and the deletion after
// a question. Rights: the "type_document" keys, read again each time
// the screen is shown.
class TypeDocumentController : public ListController<TypeDocument>
{
    Q_OBJECT
public:
    static inline const QString kPermissionResource = QStringLiteral("type_document");
    static constexpr int kSearchDelayMs = 500;
    static constexpr int kPageSize = 30;

    explicit TypeDocumentController(TypeDocumentApiService &service, QObject *parent = nullptr);
    ~TypeDocumentController() override;

    // Screen entry and return: the rights are read again, then the list is
    // loaded (the first time) or read again.
    QCoro::Task<void> refreshOnScreenEnter();

    bool isTableView() const { return m_tableView; }
    void toggleViewMode();

    TypeDocumentForm *form() const { return m_form; }
    // False (and the no-permission notice) without the right.
    bool showForm();
    bool editItem(const TypeDocument &type);
    // Checks, then creates or saves; true when the dialog may close.
    QCoro::Task<bool> submitForm();
    // After a question.
    QCoro::Task<bool> deleteItem(TypeDocument type);

Q_SIGNALS:
    void viewChanged();

private:
    TypeDocumentApiService &m_service;
    TypeDocumentForm *m_form = nullptr;
    bool m_entered = false;
    bool m_tableView = true;
};

} // namespace app
