#pragma once

#include "app/modules/inscriptions/views/inscription_form_rules.h"

#include <QColor>
#include <QPointer>
#include <QSize>
#include <QVariant>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QStackedWidget;
class QToolButton;

namespace app {

class InscriptionApiController;
class InscriptionConfirmationStep;
class InscriptionFeesStep;
class InscriptionGradesSection;
class InscriptionInfosStep;
class InscriptionStepIndicator;

// The enrolment form: one student enrolled, re-enrolled or an enrolment
// edited, in three steps (information, fees, confirmation). It holds no
// state of its own: every region shows the controller's values and every
// action calls the controller. Closed with true after a successful save,
// with nothing otherwise; every close resets the form.
//
// Closing while an online payment has been collected and the enrolment is
// not saved asks first: the money is taken and only the save records it.
class InscriptionApiFormModal : public QWidget {
    Q_OBJECT
public:
    // The save-confirmation question: accent, total, student name; true
    // only when confirmed.
    using SaveConfirmer =
        std::function<QCoro::Task<bool>(QColor accent, std::optional<double> total, std::optional<QString> name)>;

    // `controller`: the registered one when none is given.
    explicit InscriptionApiFormModal(InscriptionApiController *controller = nullptr, QSize window = {},
                                     QWidget *parent = nullptr);
    ~InscriptionApiFormModal() override;

    void setSaveConfirmer(SaveConfirmer confirmer) { m_confirmer = std::move(confirmer); }
    // The window the dialog is sized for (its width class).
    void setWindowSize(const QSize &window);
    InscriptionFormRules::WidthClass widthClass() const { return InscriptionFormRules::widthClassFor(m_window.width()); }

    // The save button's sequence: the question, then the controller's save.
    QCoro::Task<void> save();
    // Any close but the one after a save (header, cancel, back): asks
    // first when a collected payment is not saved yet.
    QCoro::Task<void> requestClose();

    // What the footer shows.
    Money footerAdvance() const;
    bool gatewayLocked() const;
    QString headerTitle() const;
    QString headerSubtitle() const;
    bool showsLoading() const;

    InscriptionStepIndicator *indicator() const { return m_indicator; }
    InscriptionInfosStep *infosStep() const { return m_infos; }
    InscriptionFeesStep *feesStep() const { return m_fees; }
    InscriptionConfirmationStep *confirmationStep() const { return m_confirmation; }
    InscriptionGradesSection *gradesSection() const { return m_grades; }
    QWidget *visibleStep() const;
    QPushButton *nextButton() const { return m_next; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *previousButton() const { return m_previous; }
    QToolButton *cancelButton() const { return m_cancel; }
    QToolButton *draftButton() const { return m_draft; }
    QToolButton *closeButton() const { return m_close; }

    // Opens the dialog over the window for the registered controller and
    // completes with true after a successful save, none otherwise.
    static QCoro::Task<QVariant> open(QVariant arguments);
    // Makes it available to `UiPort::openDialog` under "inscriptions/form".
    static void registerDialog();

Q_SIGNALS:
    void closeRequested(const QVariant &result);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildFooter();
    void applyWidthClass();
    void refreshHeader();
    void refreshStep();
    void refreshFooter();
    void refreshLoading();
    void refreshGrades();
    void fadeIn();

    QPointer<InscriptionApiController> m_controller;
    QSize m_window;
    SaveConfirmer m_confirmer;
    bool m_closing = false;
    bool m_wasLoading = true;

    QStackedLayout *m_stack = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_header = nullptr;
    QLabel *m_headerIcon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QToolButton *m_close = nullptr;
    QWidget *m_indicatorHolder = nullptr;
    InscriptionStepIndicator *m_indicator = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_panelArea = nullptr;
    InscriptionGradesSection *m_grades = nullptr;
    QStackedWidget *m_steps = nullptr;
    InscriptionInfosStep *m_infos = nullptr;
    InscriptionFeesStep *m_fees = nullptr;
    InscriptionConfirmationStep *m_confirmation = nullptr;
    QWidget *m_footer = nullptr;
    QToolButton *m_cancel = nullptr;
    QPushButton *m_previous = nullptr;
    QLabel *m_footerLabel = nullptr;
    QLabel *m_footerCounter = nullptr;
    QToolButton *m_draft = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace app
