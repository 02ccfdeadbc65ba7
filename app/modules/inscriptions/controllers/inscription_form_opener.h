#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

namespace app {

class InscriptionApiController;

// The ways into the enrolment form dialog from the list and the details
// page: a new enrolment, a draft resumed from the drafts dialog, and the
// edit of a stored enrolment. Each prepares the controller (reset, draft,
// fresh details and edit mode), makes sure the form data is there, opens
// the form dialog through the UI port and reacts to its answer (true after
// a save). Steps after a wait are skipped once `context` (the screen that
// asked) is gone.
class InscriptionFormOpener : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loadingIndicator READ loadingIndicator NOTIFY loadingIndicatorChanged)
public:
    // Shows a blocking spinner over the window; gives what closes it.
    using ProgressShower = std::function<std::function<void()>()>;

    explicit InscriptionFormOpener(InscriptionApiController &controller, QObject *context = nullptr,
                                   QObject *parent = nullptr);
    ~InscriptionFormOpener() override;

    // The installed default (the window's spinner, see
    // InscriptionLoadingIndicator); tests give their own or none.
    void setProgressShower(ProgressShower shower) { m_showProgress = std::move(shower); }
    static void setDefaultProgressShower(ProgressShower shower);

    // New enrolment; with `preserveForm` the form is not reset (a resumed
    // draft). Ends once the dialog is open; its answer is handled later.
    QCoro::Task<void> showInscriptionFormModal(bool preserveForm = false);
    // The drafts dialog; a tapped draft is resumed and its form opened.
    QCoro::Task<void> showInscriptionDraftsDialog();
    // Resumes a draft and, when it is in the form, opens the form on it.
    QCoro::Task<void> resumeDraft(qint64 id);
    // Edit of a listed enrolment (a list item or a details map with `uuid`).
    QCoro::Task<void> showInscriptionEditFormModal(QVariant item);

    // The question, then the deletion on yes only.
    static QCoro::Task<void> confirmAndDeleteDraft(QPointer<InscriptionApiController> controller, qint64 id);
    // Calls `changed` whenever the drafts or their loading flag change.
    static void watchDrafts(InscriptionApiController *controller, QObject *receiver, std::function<void()> changed);
    // The form dialog's arguments for `controller`.
    static QVariant formArguments(InscriptionApiController *controller);

    bool loadingIndicator() const { return m_loadingIndicator; }
    // How many times the spinner was shown (tests).
    int loadingIndicatorShown() const { return m_loadingShownCount; }

Q_SIGNALS:
    void loadingIndicatorChanged(bool shown);
    // The form dialog answered (true: saved).
    void formClosed(bool saved);

private:
    bool onScreen() const;
    void openLoading();
    void closeLoading();
    QCoro::Task<void> runFormDialog(bool reloadDrafts);

    QPointer<InscriptionApiController> m_controller;
    QPointer<QObject> m_context;
    bool m_hasContext = false;
    bool m_loadingIndicator = false;
    int m_loadingShownCount = 0;
    ProgressShower m_showProgress;
    std::function<void()> m_closeProgress;
};

} // namespace app
