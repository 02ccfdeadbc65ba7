#pragma once

#include "app/data/models/school.h"
#include "app/modules/schools/utils/school_logo_address.h"
#include "app/shell/kit/controller_base.h"
#include "app/shell/kit/request_generation.h"
#include "app/utils/write_outcome.h"

#include <QCoroTask>
#include <QList>
#include <QTimer>

#include <chrono>
#include <optional>

namespace app {

class SchoolApiService;
class SchoolForm;

// The establishments screen: the list as the establishment service gives
// it, the search, address and status filters applied to it (300 ms after the
// last keystroke), the four rights (creating and deleting also need the
// platform's own "brindel" role), the form and its writes, activation,
// status changes and the switch to another establishment. Loads are
// numbered: an answer older than the last load asked is dropped, and
// nothing is written once the route is left.
class SchoolsController : public ControllerBase
{
    Q_OBJECT
public:
    static inline const QString kRoute = QStringLiteral("/schools");
    static inline const QString kViewKey = QStringLiteral("afficher_ecole");
    static inline const QString kCreateKey = QStringLiteral("créer_ecole");
    static inline const QString kEditKey = QStringLiteral("modifier_ecole");
    static inline const QString kDeleteKey = QStringLiteral("supprimer_ecole");
    // The switch dialog the screen registers (WidgetUiPort::registerDialog).
    static inline const QString kConnectDialog = QStringLiteral("schools/connect_confirm");

    explicit SchoolsController(SchoolApiService &service, QObject *parent = nullptr);
    ~SchoolsController() override;

    // The one the route's binding registered, if any.
    static SchoolsController *registered();

    // Started once: the rights and the first load, silently.
    void onInit();

    SchoolApiService &schoolService() const { return m_service; }
    SchoolForm *form() const { return m_form; }
    SchoolLogoAddress logoAddress() const;

    // ---- List and filters ----
    const QList<School> &schools() const { return m_schools; }
    const QList<School> &filteredSchools() const { return m_filtered; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    const std::optional<QString> &statutFilter() const { return m_statutFilter; }
    const QString &searchText() const { return m_search; }
    const QString &addressText() const { return m_address; }
    // Typing: the filters run once, after the delay without typing.
    void setSearchText(const QString &text);
    void setAddressText(const QString &text);
    void setFilterDelay(std::chrono::milliseconds delay);
    void filterByStatut(const std::optional<QString> &statut);
    void resetFilters();
    // A search text (not blank) or a status filter is set.
    bool hasActiveFilters() const;

    // The list read again with the search text; `showLoading` shows the
    // loading state and reports a failure.
    QCoro::Task<void> fetchSchools(bool showLoading = true);
    // The header's refresh: rights, a notice, every establishment, a result
    // notice.
    QCoro::Task<void> refreshSchools();
    // Back on the screen: rights, then a silent load.
    QCoro::Task<void> refreshOnScreenEnter();
    QCoro::Task<void> refreshEcolePermissions();

    // ---- Filter rules ----
    // `q` trimmed and lower-cased; a substring of a field, accents as typed.
    static bool matchesSearch(const School &school, const QString &q);
    static bool matchesAddress(const School &school, const QString &a);
    static bool matchesStatut(const School &school, const std::optional<QString> &filter);
    // The platform's own role, from the signed-in user.
    static bool isBrindelUser();
    static bool isBrindelRole(const std::optional<QString> &roleLabel);

    // ---- Switch ----
    bool canConnectToSchool() const { return canView(); }
    bool isCurrentSchool(const School &school) const;
    QCoro::Task<void> connectToSchool(School school);
    const std::optional<qint64> &connectingId() const { return m_connectingId; }

    // ---- Form and writes ----
    void prepareForAdd();
    void prepareForEdit(const School &school);
    // The file dialog; the image is kept as a copy in the data folder.
    QCoro::Task<void> pickLogoFromGallery();
    void clearSelectedLogo();
    // Whether the establishment was stored (sent, or kept to be sent).
    QCoro::Task<bool> saveSchool();
    // The last save or deletion waits on this device.
    bool lastWriteKeptLocally() const { return m_keptLocally; }
    // The outcome of the last save (its message tells a refusal).
    const std::optional<WriteOutcome> &lastSaveOutcome() const { return m_lastSave; }
    QCoro::Task<bool> deleteSchool(QString id);
    QCoro::Task<void> activerSchool(School school);
    const std::optional<qint64> &activatingId() const { return m_activatingId; }
    // Whether the back end took the change.
    QCoro::Task<bool> changeSchoolStatut(School school, QString statut, QString motif);

Q_SIGNALS:
    void schoolsChanged();
    void loadingChanged(bool loading);
    void savingChanged(bool saving);
    void filtersChanged();
    // The switch or activation under way changed.
    void progressChanged();

private:
    void applyFilters();
    void setSchools(QList<School> schools);
    void setLoading(bool loading);
    void setSaving(bool saving);
    void noPermission();
    void restartFilterTimer();
    QString t(const char *key) const;

    SchoolApiService &m_service;
    SchoolForm *m_form = nullptr;
    QList<School> m_schools;
    QList<School> m_filtered;
    QString m_search;
    QString m_address;
    std::optional<QString> m_statutFilter;
    QTimer m_filterTimer;
    RequestGeneration m_loads;
    bool m_loading = false;
    bool m_saving = false;
    bool m_keptLocally = false;
    bool m_started = false;
    std::optional<WriteOutcome> m_lastSave;
    std::optional<qint64> m_connectingId;
    std::optional<qint64> m_activatingId;
};

} // namespace app
