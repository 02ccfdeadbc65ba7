#pragma once

#include "app/data/models/groupe.h"
#include "app/shell/kit/list_controller.h"

#include <QCoroTask>
#include <QTimer>

#include <memory>
#include <optional>

namespace app {

class GroupeApiService;
class GroupeForm;

// The "/groupes" screen's controller: the kit's list of one
// establishment's groups (back end first, the local page of the same query
// otherwise; an older answer never replaces a newer one), 30 a page,
// searched 500 ms after the last keystroke, sorted by name either way or
// newest first; the list or grid layout; the group form (create, rename);
// the optimistic delete. Rights: the "groupe" resource, and deleting needs
// its delete right ("supprimer_groupe") alone.
class GroupeApiController : public ListController<Groupe>
{
    Q_OBJECT
public:
    static inline const QString kPermissionResource = QStringLiteral("groupe");
    static constexpr int kSearchDelayMs = 500;
    static constexpr int kPageSize = 30;
    // How long a change of establishment waits before the list is read.
    static constexpr int kScopeReloadDelayMs = 100;

    explicit GroupeApiController(GroupeApiService &service, QObject *parent = nullptr);
    ~GroupeApiController() override;

    GroupeApiService &service() const { return m_service; }

    // Screen entry and return: the rights are read again from the back end
    // (`permissionsLoaded` false meanwhile), then, with the view right, the
    // list is read again. The screen's scope is the session's
    // establishment unless one was set.
    QCoro::Task<void> refreshOnScreenEnter();
    // The refresh button: the rights, then the list, without going back to
    // the spinner.
    QCoro::Task<void> refreshData();

    // The establishment whose groups are listed: the one set, else the
    // session's.
    std::optional<qint64> currentInstanceId() const;
    std::optional<qint64> effectiveInstanceId() const;
    // Another establishment: page 1 of its groups a moment later, once the
    // screen has been entered (the entry reads it otherwise).
    void setCurrentInstance(qint64 instanceId);

    void goToNextPage();
    void goToPreviousPage();

    // "nom" (the default) or "created_at".
    QString sortField() const;
    bool sortDescending() const { return query().descending; }
    // By name: ascending, or the other way when already by name.
    void setSortByName();
    // Newest first.
    void setSortByRecent();

    // The search text typed (the list follows after the delay).
    void setSearchQuery(const QString &text);
    QString searchQuery() const { return query().search; }
    // An empty search, page 1 read at once.
    void clearSearch();

    bool isGridView() const { return m_gridView; }
    void toggleViewMode();

    // The message of a failed load while it is shown; the banner's close
    // button hides it until the next failure.
    QString errorBanner() const;
    void dismissErrorBanner();

    // Deleting needs the delete right; the edit right alone does not give it.
    bool canDeleteGroupe() const { return canDelete(); }

    // The form.
    GroupeForm *form() const { return m_form; }
    // False (and the no-permission message) without the right.
    bool showForm();
    bool editGroupe(const Groupe &groupe);
    void clearForm();
    // Creates or renames; true when saved or kept to be sent (the dialog
    // may close), false when refused (the dialog keeps the typed name).
    QCoro::Task<bool> submitForm();
    // After a question, takes the group off the list at once, then deletes
    // it; a refusal reads the list again (the group comes back) and is
    // shown in red. True when deleted or waiting to be sent.
    QCoro::Task<bool> deleteGroupe(Groupe groupe);

    // A group's id when it is a non-zero whole number.
    static std::optional<qint64> groupeIdOf(const Groupe &groupe);
    // The first non-blank character of the name in capitals; "?" without one.
    static QString initialOf(const QString &nom);
    // "Créé le 05/09/2024".
    static QString createdOnText(const Groupe &groupe);

Q_SIGNALS:
    void viewChanged();
    void errorBannerChanged();
    void scopeChanged();

private:
    GroupeApiController(GroupeApiService &service, std::shared_ptr<std::optional<qint64>> scope, QObject *parent);
    QCoro::Task<void> loadAfterRights();
    void onStateChanged();

    GroupeApiService &m_service;
    // The establishment set for the screen; shared with the list's sources,
    // which may still run after the controller is gone.
    std::shared_ptr<std::optional<qint64>> m_scope;
    GroupeForm *m_form = nullptr;
    QTimer m_scopeTimer;
    bool m_entered = false;
    bool m_gridView = false;
    bool m_bannerDismissed = false;
};

} // namespace app
