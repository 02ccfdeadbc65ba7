#pragma once

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace app {

class EleveDetailProgressOverlay;
class InscriptionApiController;
class StateView;

// The page of one enrolment ("/inscription-detail", the enrolment's uuid as
// argument): header card, the edit and delete actions the rights allow,
// four tabs (student, academic, parent, tuition). Everything it shows comes
// from the controller's details of the uuid; it reads the map key by key.
class InscriptionDetailsPage : public QWidget
{
    Q_OBJECT
public:
    enum class State { Waiting, Content, NotFound, Error, Locked };

    InscriptionDetailsPage(InscriptionApiController &controller, QString uuid, QWidget *parent = nullptr);
    ~InscriptionDetailsPage() override;

    QString uuid() const { return m_uuid; }
    State state() const { return m_state; }
    QVariantMap detail() const { return m_detail; }
    std::optional<QString> rememberedName() const { return m_rememberedName; }

    QTabBar *tabBar() const { return m_tabBar; }
    QStackedWidget *tabs() const { return m_tabs; }
    QLabel *headerName() const { return m_name; }
    QLabel *headerInitial() const { return m_initial; }
    QWidget *chips() const { return m_chips; }
    QWidget *quickActions() const { return m_actions; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *deleteButton() const { return m_delete; }
    StateView *stateView() const { return m_stateView; }
    QLabel *waitingLabel() const { return m_waiting; }

    // The flows of the two buttons; each completes when done.
    QCoro::Task<void> confirmDelete();
    QCoro::Task<void> openEdit();

Q_SIGNALS:
    // The page asked to be closed with this result (true after a delete).
    void closing(const QVariant &result);
    // A load finished (any state but waiting).
    void settled();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> load();
    void showWaiting();
    void showResult(const std::optional<QVariantMap> &result, const QString &failure);
    void showState(State state, const QString &title, const QString &detail);
    void buildContent();
    QWidget *buildHeaderCard(const QVariantMap &eleve);
    QWidget *buildQuickActions();
    void refreshQuickActions();
    QWidget *buildScrollTab(QWidget *content);
    QWidget *buildPersonalSection(const QVariantMap &eleve);
    QWidget *buildAcademicSection();
    QWidget *buildParentSection(const QVariantMap &parent);
    QWidget *buildFeesSection();
    void clearBody();
    void closePage(const QVariant &result);

    InscriptionApiController &m_controller;
    QPointer<InscriptionApiController> m_controllerGuard;
    QString m_uuid;
    State m_state = State::Waiting;
    QVariantMap m_detail;
    std::optional<QString> m_rememberedName;
    quint64 m_generation = 0;
    int m_selectedTab = 0;
    QPointer<EleveDetailProgressOverlay> m_progress;

    QVBoxLayout *m_column = nullptr;
    QWidget *m_body = nullptr;
    QLabel *m_waiting = nullptr;
    StateView *m_stateView = nullptr;
    QTabBar *m_tabBar = nullptr;
    QStackedWidget *m_tabs = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_initial = nullptr;
    QWidget *m_chips = nullptr;
    QWidget *m_actions = nullptr;
    QWidget *m_actionsWrapper = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
};

} // namespace app
