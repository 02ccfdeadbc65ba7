#pragma once

#include "app/data/models/eleve.h"
#include "app/data/models/eleve_grades.h"
#include "app/modules/eleves/controllers/eleve_detail_rules.h"
#include "app/shell/kit/controller_base.h"
#include "app/shell/kit/photo_pick_step.h"
#include "app/shell/kit/request_generation.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace app {

class EleveApiController;
class EleveApiService;

// One student's page ("/eleve-detail"): the record read again through the
// students service (the back end, else the cache), the grades, the file
// edit, the re-enrolment, the card generation and the photo. A parent sees
// it read-only; every change needs "modifier_eleve" (re-enrolling:
// "modifier_eleve" or "créer_inscription"). Leaving through its back
// control hands back whether something changed.
//
// Waits that block the page (re-enrolment preparation, photo upload or
// deletion) are told through `blockingChanged`; each is closed by its own
// handle, once, so a failure after it closed never closes anything else.
class EleveDetailController : public ControllerBase
{
    Q_OBJECT
public:
    static inline const QString kCardRoute = QStringLiteral("/cartes-nfc/generer");

    enum class DetailsState { Loading, Loaded, NotFound, Failed };

    struct Options
    {
        // Empty: the registered students service / list controller.
        std::function<EleveApiService *()> service;
        std::function<EleveApiController *()> listController;
        // Whether a route is in the route table; empty: the running router's.
        std::function<bool(const QString &)> routeExists;
        // The short pause before the enrolment form opens; empty: a timer.
        std::function<QCoro::Task<void>(int ms)> wait;
    };

    explicit EleveDetailController(Eleve eleve, Options options = {}, QObject *parent = nullptr);
    ~EleveDetailController() override;

    // The student a route argument names: an `Eleve`, {`eleve`: map} or the
    // map itself.
    static Eleve eleveOf(const QVariant &routeArguments);
    // A parent's own child: the session is a parent's and the student's
    // parent account is the signed-in user.
    static bool isOwnChild(const QVariant &routeArguments);

    // Rights, then the details and the grades.
    void start();

    const Eleve &record() const { return m_record; }
    DetailsState detailsState() const { return m_detailsState; }
    // The student map shown (Loaded), the message of the other states.
    const QVariantMap &details() const { return m_details; }
    QString detailsMessage() const { return m_detailsMessage; }

    bool isLoadingGrades() const { return m_isLoadingGrades; }
    const QList<EleveGrades> &grades() const { return m_grades; }
    std::optional<QString> gradesError() const { return m_gradesError; }

    bool hasChanges() const { return m_hasChanges; }
    bool isReadOnlyViewer() const { return m_readOnly; }
    // Photo upload and deletion: not a parent, and "modifier_eleve".
    bool canChangePhoto() const { return !m_readOnly && canEdit(); }
    bool canReinscrire() const { return m_canReinscrire; }
    // The enrolment form is there (its side registered).
    bool reinscriptionAvailable() const;
    bool cardRouteExists() const;
    // The bar's buttons; none for a parent.
    QList<EleveDetailRules::QuickActionItem> quickActions() const;
    bool isBlocking() const { return m_blockingHandle != 0; }

    // A new load of the details; the newest load is the one shown.
    QCoro::Task<void> reloadDetails();
    QCoro::Task<void> loadGrades();
    QCoro::Task<void> editDossier();
    QCoro::Task<void> reinscrire();
    void generateCard();
    void runQuickAction(EleveDetailRules::QuickAction action);

    // Picks a picture (camera or file), prepares it as a portrait and
    // uploads it.
    QCoro::Task<void> pickPhoto(PhotoPickStep::Source source);
    QCoro::Task<void> uploadPhoto(QString path);
    // After a question.
    QCoro::Task<void> deletePhoto();

    // The back control: the page closes with `hasChanges`.
    void closePage();
    // The panels' back button: closes without a result.
    void leave();

Q_SIGNALS:
    void detailsChanged();
    void gradesChanged();
    void changesChanged();
    void blockingChanged(bool blocking);

private:
    EleveApiService *studentService() const;
    EleveApiController *listController() const;
    QCoro::Task<QVariantMap> loadEleveDetails();
    void applyDetails(const QVariantMap &result);
    void setGradesState(bool loading, QList<EleveGrades> grades, std::optional<QString> error);
    void markChanged();
    // The page's student map merged over the opened record.
    QVariantMap editableMap() const;
    std::optional<qint64> photoTargetId() const;
    // Replaces the list's copy of the student, if it has one.
    void patchListPhoto(qint64 id, const std::optional<QString> &photo);
    bool ensurePhotoRight();
    int openBlocking();
    void closeBlocking(int &handle);
    QCoro::Task<void> pause(int ms);

    Eleve m_record;
    Options m_options;
    RequestGeneration m_detailsGeneration;
    DetailsState m_detailsState = DetailsState::Loading;
    QVariantMap m_details;
    QString m_detailsMessage;
    bool m_isLoadingGrades = false;
    QList<EleveGrades> m_grades;
    std::optional<QString> m_gradesError;
    bool m_hasChanges = false;
    bool m_readOnly = false;
    bool m_canReinscrire = false;
    int m_blockingHandle = 0;
    int m_blockingSequence = 0;
};

} // namespace app
