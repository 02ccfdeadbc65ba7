/*
 * Shows the three-step enrolment form inside an overlay dialog and keeps it in line with the
 * controller, which holds the form's data and current step. Controller signals drive the refresh
 * methods, which read its state again and update header, step, footer, grades and loading page;
 * buttons go the other way and start controller coroutines. A save asks for confirmation first,
 * and closing asks first when a gateway payment was collected. Both end in closeRequested, whose
 * value open hands back to its caller. The widgets must exist before a refresh runs, and code
 * after an await must check that the form still lives.
 */
#include "app/modules/inscriptions/views/inscription_api_form_modal.h"

#include "app/core/constants/inscription_form_palette.h"
#include "app/core/constants/responsive_layout.h"
#include "app/core/service_registry.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/modules/inscriptions/controllers/inscription_djomy_payment_mixin.h"
#include "app/modules/inscriptions/views/inscription_confirmation_step.h"
#include "app/modules/inscriptions/views/inscription_fees_step.h"
#include "app/modules/inscriptions/views/inscription_grades_section.h"
#include "app/modules/inscriptions/views/inscription_infos_step.h"
#include "app/modules/inscriptions/views/inscription_save_confirm_dialog.h"
#include "app/modules/inscriptions/views/inscription_step_indicator.h"
#include "app/shell/kit/widget_ui_port.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/animation_controller.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/window_overlay.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// Builds a style sheet colour from the three channels and a separate alpha; the colour's own alpha
// is ignored. Red 30, green 80, blue 160 with 0.04 gives "rgba(30,80,160,0.04)".
QString rgba(const QColor &c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// Tells the form the window's new size (the grades card is a share of its
// height, the footer follows its width class).
class WindowSizeFollower : public QObject {
public:
    // The form is the parent, so the follower is deleted with it, and Qt then drops the filter
    // from the window, which can outlive the dialog.
    WindowSizeFollower(QWidget *window, InscriptionApiFormModal *form)
        : QObject(form)
        , m_form(form)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The widget already has its new size when the resize event arrives, so it can be read
        // from the watched window. The event is then passed on, since the window still has to
        // handle it.
        if (event->type() == QEvent::Resize && m_form)
            m_form->setWindowSize(static_cast<QWidget *>(watched)->size());
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<InscriptionApiFormModal> m_form;
};

// Back navigation (Escape) on the dialog's layer, which keeps the focus
// when no field has it: the form's close, with its question.
class BackNavigationGuard : public QObject {
public:
    BackNavigationGuard(QWidget *layer, InscriptionApiFormModal *form)
        : QObject(form)
        , m_form(form)
    {
        layer->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && m_form
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            // The task starts at once and may wait on the close question. Returning true swallows
            // the key, so the layer's own key handling cannot close the dialog behind that
            // question.
            QCoro::connect(m_form->requestClose(), m_form.data(), []() {});
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<InscriptionApiFormModal> m_form;
};

// The default confirmer. Its arguments are taken by value because the coroutine frame must own
// them while the dialog is open; references could dangle across the await.
QCoro::Task<bool> askSaveConfirmation(QColor accent, std::optional<double> total, std::optional<QString> name)
{
    InscriptionSaveConfirmDialog::Students students;
    students.studentName = name;
    const bool answer = co_await showInscriptionSaveConfirmDialog(accent, total, students);
    co_return answer;
}

} // namespace

// Builds both pages, then the steps, then the connections, and last runs the refreshes. A null
// controller is looked up in the registry; if none is found, the form still builds, with an empty
// step stack. An invalid window size falls back to 1280 by 800 so that the width rules have a size
// to work from.
InscriptionApiFormModal::InscriptionApiFormModal(InscriptionApiController *controller, QSize window, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller ? controller : ServiceRegistry::instance().findOrNull<InscriptionApiController>())
    , m_window(window.isValid() ? window : QSize(1280, 800))
    , m_confirmer(&askSaveConfirmation)
{
    setObjectName(QStringLiteral("inscription_api_form_modal"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute, and
    // the gradient set in applyWidthClass would not show.
    setAttribute(Qt::WA_StyledBackground);
    m_stack = new QStackedLayout(this);

    m_loading = new QWidget(this);
    m_loading->setObjectName(QStringLiteral("inscription_form_loading"));
    auto *loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addStretch(1);
    auto *spinner = new QProgressBar(m_loading);
    // An empty range turns the bar into a busy indicator, as the loading has no measurable
    // progress.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(140, 6);
    loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    auto *loadingText = new QLabel(t("inscription_form_loading"), m_loading);
    loadingText->setAlignment(Qt::AlignCenter);
    loadingColumn->addWidget(loadingText);
    loadingColumn->addStretch(1);
    m_stack->addWidget(m_loading);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("inscription_form_content"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = buildHeader();
    column->addWidget(m_header);
    m_indicatorHolder = new QWidget(m_content);
    auto *indicatorMargins = new QVBoxLayout(m_indicatorHolder);
    indicatorMargins->setContentsMargins(20, 10, 20, 10);
    m_indicator = new InscriptionStepIndicator(m_indicatorHolder);
    indicatorMargins->addWidget(m_indicator);
    column->addWidget(m_indicatorHolder);

    m_scroll = new QScrollArea(m_content);
    m_scroll->setObjectName(QStringLiteral("inscription_form_scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the viewport's width. With the horizontal bar switched off, content
    // wider than the viewport could not be scrolled into view.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *scrolled = new QWidget(m_scroll);
    auto *scrolledColumn = new QVBoxLayout(scrolled);
    scrolledColumn->setContentsMargins(0, 0, 0, 0);
    scrolledColumn->setSpacing(0);
    // The grades sit above the step stack and outside it, so they stay in place when the step
    // changes and scroll together with the panel.
    m_grades = new InscriptionGradesSection(scrolled);
    scrolledColumn->addWidget(m_grades);
    m_panelArea = new QWidget(scrolled);
    auto *panelMargins = new QVBoxLayout(m_panelArea);
    m_steps = new QStackedWidget(m_panelArea);
    m_steps->setObjectName(QStringLiteral("inscription_form_steps"));
    panelMargins->addWidget(m_steps);
    scrolledColumn->addWidget(m_panelArea);
    scrolledColumn->addStretch(1);
    m_scroll->setWidget(scrolled);
    column->addWidget(m_scroll, 1);
    m_footer = buildFooter();
    column->addWidget(m_footer);
    m_stack->addWidget(m_content);

    InscriptionApiController *c = m_controller;
    if (c) {
        // All three panels live as long as the dialog: their fields keep
        // their state between steps.
        m_infos = new InscriptionInfosStep(c, m_steps);
        m_fees = new InscriptionFeesStep(c, m_steps);
        m_confirmation = new InscriptionConfirmationStep(c, m_steps);
        m_steps->addWidget(m_infos);
        m_steps->addWidget(m_fees);
        m_steps->addWidget(m_confirmation);
        // The controller can keep this validator longer than the form lives, so it holds a guarded
        // pointer. Once the panel is gone it answers true and does not block a later move.
        QPointer<InscriptionInfosStep> infos(m_infos);
        c->setStepValidator(0, [infos]() { return !infos || infos->validate(); });
        c->setStepValidator(2, []() { return true; });

        using C = InscriptionApiController;
        connect(c, &C::isLoadingFormDataChanged, this, &InscriptionApiFormModal::refreshLoading);
        // The loop needs signals of one and the same type, because the braced list deduces a
        // single element type. A signal with another signature has to be connected on its own.
        for (auto signal : {&C::isEditModeChanged, &C::editingDraftIdChanged, &C::forceAsReinscriptionChanged,
                            &C::selectedEleveIdChanged})
            connect(c, signal, this, &InscriptionApiFormModal::refreshHeader);
        connect(c, &C::currentStepChanged, this, &InscriptionApiFormModal::refreshStep);
        // These are the inputs of refreshFooter and of the rules it calls. If the footer starts to
        // depend on another piece of controller state, its signal belongs here too, or the buttons
        // keep an outdated state.
        for (auto signal : {&C::currentStepChanged, &C::isSavingChanged, &C::isEditModeChanged, &C::isSavingDraftChanged,
                            &C::payerAvanceChanged, &C::fraisDataChanged, &C::editingMontantDejaPayeChanged,
                            &C::fraisFournitureIdsChanged, &C::selectedApiExterneInscriptionChanged,
                            &C::apiExternesInscriptionChanged, &C::editingFraisInscriptionPayeChanged})
            connect(c, signal, this, &InscriptionApiFormModal::refreshFooter);
        // Going through QObject makes this a run-time check: a controller that does not have the
        // mixin gives null, and the payment signal is simply left unconnected.
        if (auto *mixin = dynamic_cast<InscriptionDjomyPaymentMixin *>(static_cast<QObject *>(c)))
            connect(mixin, &InscriptionDjomyPaymentMixin::djomyStateChanged, this,
                    &InscriptionApiFormModal::refreshFooter);
        for (auto signal : {&C::selectedEleveIdChanged, &C::eleveGradesChanged, &C::isLoadingGradesChanged})
            connect(c, signal, this, &InscriptionApiFormModal::refreshGrades);
        // The controller is the context here and not the form, so a step change that has started
        // can finish without depending on the form's lifetime.
        connect(m_indicator, &InscriptionStepIndicator::stepRequested, c, [c](int step) {
            QCoro::connect(c->goToStep(step), c, []() {});
        });
    }
    // The signals report later changes alone, so what the controller already holds must be read
    // once by hand. This comes last because these methods use the widgets built above without null
    // checks.
    applyWidthClass();
    refreshHeader();
    refreshStep();
    refreshFooter();
    refreshGrades();
    refreshLoading();
}

InscriptionApiFormModal::~InscriptionApiFormModal() = default;

// Creates the header band with empty labels. The texts come from refreshHeader, and the sizes,
// colours and margins from applyWidthClass, so a new window size needs no rebuilding.
QWidget *InscriptionApiFormModal::buildHeader()
{
    auto *band = new QFrame(m_content);
    band->setObjectName(QStringLiteral("inscription_form_header"));
    auto *row = new QHBoxLayout(band);
    row->setSpacing(12);
    m_headerIcon = new QLabel(band);
    m_headerIcon->setObjectName(QStringLiteral("inscription_form_header_icon"));
    m_headerIcon->setAlignment(Qt::AlignCenter);
    row->addWidget(m_headerIcon);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    m_title = new QLabel(band);
    m_title->setObjectName(QStringLiteral("inscription_form_title"));
    m_subtitle = new QLabel(band);
    m_subtitle->setObjectName(QStringLiteral("inscription_form_subtitle"));
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_close = new QToolButton(band);
    m_close->setObjectName(QStringLiteral("inscription_form_close"));
    m_close->setCursor(Qt::PointingHandCursor);
    // The close button, the footer's cancel button and Escape share requestClose, so the question
    // about a collected payment cannot be missed through one of them.
    connect(m_close, &QToolButton::clicked, this, [this]() { QCoro::connect(requestClose(), this, []() {}); });
    row->addWidget(m_close, 0, Qt::AlignTop);
    return band;
}

// Creates every footer button once, whatever the step; refreshFooter later decides which are
// shown, enabled and how they are labelled. The click handlers look at m_controller when clicked,
// as the form can exist without one.
QWidget *InscriptionApiFormModal::buildFooter()
{
    auto *bar = new QFrame(m_content);
    bar->setObjectName(QStringLiteral("inscription_form_footer"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(8);
    m_cancel = new QToolButton(bar);
    m_cancel->setObjectName(QStringLiteral("inscription_form_cancel"));
    m_cancel->setToolTip(t("common_cancel"));
    m_cancel->setIcon(AppIcons::icon(QStringLiteral("close"), InscriptionFormPalette::color(QStringLiteral("grey700")), 20));
    connect(m_cancel, &QToolButton::clicked, this, [this]() { QCoro::connect(requestClose(), this, []() {}); });
    row->addWidget(m_cancel);
    m_previous = new QPushButton(AppIcons::icon(QStringLiteral("arrow-left"), InscriptionFormPalette::color(QStringLiteral("grey700")), 16),
                                 t("common_previous"), bar);
    m_previous->setObjectName(QStringLiteral("inscription_form_previous"));
    connect(m_previous, &QPushButton::clicked, this, [this]() {
        if (m_controller)
            QCoro::connect(m_controller->previousStep(), this, []() {});
    });
    row->addWidget(m_previous);
    auto *middle = new QVBoxLayout();
    middle->setSpacing(0);
    m_footerLabel = new QLabel(bar);
    m_footerLabel->setObjectName(QStringLiteral("inscription_form_footer_step"));
    m_footerLabel->setAlignment(Qt::AlignCenter);
    m_footerLabel->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 700;"));
    m_footerCounter = new QLabel(bar);
    m_footerCounter->setObjectName(QStringLiteral("inscription_form_footer_counter"));
    m_footerCounter->setAlignment(Qt::AlignCenter);
    m_footerCounter->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("font-size: 11px; color: ~grey500~;")));
    // The step's name gives way first when the footer is narrow.
    m_footerLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_footerCounter->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    middle->addWidget(m_footerLabel);
    middle->addWidget(m_footerCounter);
    // The stretch gives the middle column the free width, which keeps the buttons at the two ends
    // of the bar.
    row->addLayout(middle, 1);
    m_draft = new QToolButton(bar);
    m_draft->setObjectName(QStringLiteral("inscription_form_draft"));
    m_draft->setToolTip(t("inscription_draft_save"));
    connect(m_draft, &QToolButton::clicked, this, [this]() {
        if (m_controller)
            QCoro::connect(m_controller->saveInscriptionDraft(), this, [](bool) {});
    });
    row->addWidget(m_draft);
    m_next = new QPushButton(bar);
    m_next->setObjectName(QStringLiteral("inscription_form_next"));
    // The reversed direction puts the arrow after the text, on the side the step moves to.
    m_next->setLayoutDirection(Qt::RightToLeft);
    connect(m_next, &QPushButton::clicked, this, [this]() {
        if (m_controller)
            QCoro::connect(m_controller->nextStep(), this, []() {});
    });
    row->addWidget(m_next);
    m_save = new QPushButton(bar);
    m_save->setObjectName(QStringLiteral("inscription_form_save"));
    connect(m_save, &QPushButton::clicked, this, [this]() { QCoro::connect(save(), this, []() {}); });
    row->addWidget(m_save);
    return bar;
}

// Ignores an unchanged or invalid size, which spares the restyling when a resize event brings
// nothing new. The new size is stored before the refreshes because they read m_window.
void InscriptionApiFormModal::setWindowSize(const QSize &window)
{
    if (window == m_window || !window.isValid())
        return;
    m_window = window;
    applyWidthClass();
    refreshGrades();
    refreshFooter();
}

// Applies everything that depends on the window's width class or on the theme colour. It can be
// run again at any time: it replaces styles, sizes and margins and creates no widgets.
void InscriptionApiFormModal::applyWidthClass()
{
    const InscriptionFormRules::WidthClass w = widthClass();
    const QColor accent = InscriptionFormRules::themeColor();
    setStyleSheet(InscriptionFormPalette::style(QStringLiteral("QWidget#inscription_api_form_modal { border-radius: %1px; background:"
                                 " qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 white, stop:0.5 %2, stop:1 ~grey100~); }")
                      .arg(w.radius)
                      .arg(rgba(accent, 0.04))));
    // Header and footer repeat the form's corner radius because they paint over its corners; with
    // square corners of their own they would cover the rounding.
    m_header->setStyleSheet(QStringLiteral("QFrame#inscription_form_header { border-top-left-radius: %1px;"
                                           " border-top-right-radius: %1px; background: qlineargradient(x1:0,y1:0,x2:1,y2:1,"
                                           " stop:0 %2, stop:1 %3); } QLabel { background: transparent; color: white; }")
                                .arg(w.radius)
                                .arg(accent.name(), accent.darker(125).name()));
    // The multiplication comes first because these are whole numbers when the inset is an int: an
    // inset of 20 gives 40 / 3 = 13, whereas 2 / 3 taken alone would be 0.
    m_header->layout()->setContentsMargins(w.headerInset, w.headerInset * 2 / 3, w.headerInset, w.headerInset * 2 / 3);
    // The 16 extra pixels leave a rim of 8 on each side of the centred icon, where the translucent
    // background shows.
    m_headerIcon->setFixedSize(w.headerIcon + 16, w.headerIcon + 16);
    m_headerIcon->setPixmap(AppIcons::pixmap(QStringLiteral("user-plus"), Qt::white, w.headerIcon));
    m_headerIcon->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("background: rgba(255,255,255,0.18); border-radius: 12px;")));
    m_title->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700; color: white;").arg(w.titleSize));
    m_subtitle->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("font-size: %1px; color: rgba(255,255,255,0.85);").arg(w.subtitleSize)));
    m_close->setIcon(AppIcons::icon(QStringLiteral("close"), Qt::white, w.closeIcon));
    m_close->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("QToolButton { background: rgba(255,255,255,0.18); border: none; border-radius: 10px;"
                                          " padding: 6px; }")));
    m_panelArea->layout()->setContentsMargins(w.panelInset, w.panelInset, w.panelInset, w.panelInset);
    m_footer->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("QFrame#inscription_form_footer { background: white; border-top: 1px solid ~grey200~;"
                                           " border-bottom-left-radius: %1px; border-bottom-right-radius: %1px; }")
                                .arg(w.radius)));
    m_indicator->setAccentColor(accent);
}

// The order of the tests decides when several hold: edit mode wins over a resumed draft, and a
// draft over a re-enrolment. A draft of a re-enrolment is therefore titled as a draft.
QString InscriptionApiFormModal::headerTitle() const
{
    if (!m_controller)
        return t("inscription_form_new");
    if (m_controller->isEditMode())
        return t("inscription_form_edit");
    if (m_controller->editingDraftId())
        return t("inscription_draft_resume_title");
    if (m_controller->isReinscriptionType())
        return t("inscription_form_reinscription");
    return t("inscription_form_new");
}

// Tests the same conditions in the same order as headerTitle. The two must change together, or
// title and subtitle would describe different cases.
QString InscriptionApiFormModal::headerSubtitle() const
{
    if (!m_controller)
        return t("inscription_form_new_desc");
    if (m_controller->isEditMode())
        return t("inscription_form_edit_desc");
    if (m_controller->editingDraftId())
        return t("inscription_draft_resume_desc");
    if (m_controller->isReinscriptionType())
        return t("inscription_form_reinscription_desc");
    return t("inscription_form_new_desc");
}

void InscriptionApiFormModal::refreshHeader()
{
    m_title->setText(headerTitle());
    m_subtitle->setText(headerSubtitle());
}

// Null when the form was built without a controller, because no panel was then added to the stack.
QWidget *InscriptionApiFormModal::visibleStep() const
{
    return m_steps->currentWidget();
}

void InscriptionApiFormModal::refreshStep()
{
    // The controller's step is a 64-bit number from outside, so it is brought into the range of
    // the three panels: -1 becomes 0 and 5 becomes 2.
    const int step = m_controller ? int(std::clamp<qint64>(m_controller->currentStep(), 0, 2)) : 0;
    // The count is checked because the stack is empty without a controller; the indicator is still
    // set, to the first step.
    if (m_steps->count() > step)
        m_steps->setCurrentIndex(step);
    m_indicator->setCurrentStep(step);
}

Money InscriptionApiFormModal::footerAdvance() const
{
    return m_controller ? InscriptionFormRules::footerAdvanceOf(*m_controller) : Money();
}

// Without a controller there is nothing to wait for, so the answer is false. Both the footer and
// save ask here, so the disabled button and the refused call follow one rule.
bool InscriptionApiFormModal::gatewayLocked() const
{
    return m_controller && InscriptionFormRules::gatewayLockOf(*m_controller);
}

// Recomputes the whole footer from the controller's state and keeps nothing from the previous
// call, so the order in which the signals arrive does not matter.
void InscriptionApiFormModal::refreshFooter()
{
    if (!m_controller)
        return;
    const InscriptionApiController &c = *m_controller;
    // Clamped as in refreshStep, so the footer describes the same step as the panel on screen.
    const int step = int(std::clamp<qint64>(c.currentStep(), 0, 2));
    const bool saving = c.isSaving();
    const QColor accent = InscriptionFormRules::themeColor();
    // Cancel and previous take turns in the same corner: cancel on the first step, previous on the
    // later ones.
    m_cancel->setVisible(step == 0);
    m_cancel->setEnabled(!saving);
    m_previous->setVisible(step > 0);
    m_previous->setEnabled(!saving);
    // A narrow window keeps the arrow; the text stays as the tooltip.
    const bool narrow = !ResponsiveLayout::isAbovePhone(m_window.width());
    m_previous->setText(narrow ? QString() : t("common_previous"));
    // Without its text the button is only as wide as its arrow, so the
    // step's name keeps room between the buttons.
    m_previous->setMaximumWidth(narrow ? 44 : QWIDGETSIZE_MAX);
    m_previous->setToolTip(t("common_previous"));
    m_footerLabel->setText(InscriptionStepIndicator::stepLabel(step));
    // Steps count from 0 inside and from 1 for the reader, so step 1 shows "2 / 3".
    m_footerCounter->setText(QString::number(step + 1) + QStringLiteral(" / 3"));
    // On a phone the save button leaves the step's name no room; the
    // indicator above names the step already.
    const bool nameShown = !(narrow && step == 2);
    m_footerLabel->setVisible(nameShown);
    m_footerCounter->setVisible(nameShown);
    m_draft->setVisible(!c.isEditMode());
    // Saving the enrolment and saving a draft both block this button, so a second draft save
    // cannot be started from it while either runs.
    m_draft->setEnabled(!saving && !c.isSavingDraft());
    m_draft->setIcon(AppIcons::icon(c.isSavingDraft() ? QStringLiteral("clock") : QStringLiteral("save"),
                                    InscriptionFormPalette::color(QStringLiteral("grey700")), 20));
    // Next covers steps 0 and 1 and save covers step 2, so exactly one of the two is offered.
    m_next->setVisible(step < 2);
    m_next->setEnabled(!saving);
    m_next->setText(t(step == 0 ? "inscription_multiple_next_fees" : "inscription_multiple_next_confirm"));
    m_next->setIcon(AppIcons::icon(QStringLiteral("arrow-right"), Qt::white, 16));
    m_next->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                                         " padding: 9px 16px; font-weight: 600; } QPushButton:disabled { background: ~grey400~; }")
                              .arg(accent.name())));
    const bool locked = gatewayLocked();
    m_save->setVisible(step == 2);
    m_save->setEnabled(!saving && !locked);
    QString icon = QStringLiteral("check");
    QString label = t("inscription_confirm_submit");
    // A running save comes before the payment lock, and the lock before edit mode. The first two
    // cases also disable the button, so its text then tells why it cannot be pressed.
    if (saving) {
        icon = QStringLiteral("clock");
        label = t("common_loading");
    } else if (locked) {
        icon = QStringLiteral("lock");
        label = t("scolarite_djomy_awaiting");
    } else if (c.isEditMode()) {
        icon = QStringLiteral("save");
        label = t("inscription_edit_submit");
    }
    m_save->setText(label);
    m_save->setIcon(AppIcons::icon(icon, Qt::white, 16));
    m_save->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("QPushButton { background: ~green~; color: white; border: none; border-radius: 10px;"
                                         " padding: 9px 16px; font-weight: 600; } QPushButton:disabled { background: ~greenLight~; }")));
}

// Switches between the two pages of the stack. The previous state is remembered so that the
// content fades in just when loading ends; a repeated signal with the same state starts no new
// fade.
void InscriptionApiFormModal::refreshLoading()
{
    const bool loading = showsLoading();
    m_stack->setCurrentWidget(loading ? m_loading : m_content);
    if (m_wasLoading && !loading)
        fadeIn();
    m_wasLoading = loading;
}

bool InscriptionApiFormModal::showsLoading() const
{
    return m_controller && m_controller->isLoadingFormData();
}

void InscriptionApiFormModal::fadeIn()
{
    // Linear, 400 ms, on the components' clock (tests step it by hand).
    auto *effect = new QGraphicsOpacityEffect(m_content);
    // The opacity is set to zero before the effect is attached, so the content is not drawn at
    // full strength ahead of the fade.
    effect->setOpacity(0.0);
    m_content->setGraphicsEffect(effect);
    auto *fade = new AnimationController(400, effect);
    QPointer<QWidget> content(m_content);
    connect(fade, &AnimationController::valueChanged, effect, [effect](double value) { effect->setOpacity(value); });
    connect(fade, &AnimationController::statusChanged, this, [content](AnimationController::Status status) {
        if (status == AnimationController::Status::Completed && content)
            content->setGraphicsEffect(nullptr);
    });
    fade->forward();
}

void InscriptionApiFormModal::refreshGrades()
{
    if (!m_controller)
        return;
    const std::optional<QString> &eleveId = m_controller->selectedEleveId();
    // Without a chosen pupil the section gets an empty state. Returning without this call would
    // leave the grades of the pupil chosen before on screen.
    if (!eleveId || eleveId->isEmpty()) {
        m_grades->setState(false, {}, m_window, InscriptionFormRules::themeColor());
        return;
    }
    m_grades->setState(m_controller->isLoadingGrades(), m_controller->eleveGrades(), m_window,
                       InscriptionFormRules::themeColor());
}

// Asks for confirmation, saves, and closes the form with true. A refusal or a failed save leaves
// the form open with its data.
QCoro::Task<void> InscriptionApiFormModal::save()
{
    // The button is disabled in these cases too, but its state dates from the last refresh, so
    // they are tested again at the moment of the call.
    if (!m_controller || m_controller->isSaving() || gatewayLocked())
        co_return;
    // The user can take any time to answer and the form may be deleted meanwhile. After an await
    // these guarded pointers are used in place of this and the members.
    QPointer<InscriptionApiFormModal> self(this);
    QPointer<InscriptionApiController> controller = m_controller;
    // Name and total are read before the question, so the dialog shows the values as they stood
    // when save was pressed.
    const std::optional<QString> name = InscriptionFormRules::studentName(controller->elevePrenomController()->text(),
                                                                         controller->eleveNomController()->text());
    const std::optional<double> total = InscriptionFormRules::confirmTotal(
        controller->isEditMode(), InscriptionFormRules::editAmountToCollect(*controller),
        controller->fraisData() ? controller->fraisData()->totalNet : std::nullopt);
    // A copy in the coroutine frame keeps the callable alive while it is awaited, even if the form
    // and its member are destroyed during the question.
    SaveConfirmer confirmer = m_confirmer;
    const bool confirmed = co_await confirmer(InscriptionFormRules::themeColor(), total, name);
    if (!confirmed || !self || !controller)
        co_return;
    const bool saved = co_await controller->saveInscription();
    // The controller is not needed any more, so self alone is checked besides the result; emitting
    // on a deleted form would be undefined.
    if (!saved || !self)
        co_return;
    Q_EMIT closeRequested(QVariant(true));
}

// Closes without a question unless a gateway payment was collected. The signal carries an empty
// value, which open reports as nothing saved.
QCoro::Task<void> InscriptionApiFormModal::requestClose()
{
    // The question is already open: a second Escape or click must not put another one on top of
    // it.
    if (m_closing)
        co_return;
    QPointer<InscriptionApiFormModal> self(this);
    QPointer<InscriptionApiController> controller = m_controller;
    if (controller && InscriptionFormRules::gatewayCollected(*controller)) {
        // The parent has paid; only a save records it.
        m_closing = true;
        const bool leave = co_await controller->ui().confirm(t("inscription_form_close_collected_title"),
                                                             t("inscription_form_close_collected_message"),
                                                             t("inscription_form_close_collected_confirm"),
                                                             t("common_cancel"));
        if (!self)
            co_return;
        // Cleared for both answers, so that after a refusal the next attempt to close asks again.
        m_closing = false;
        if (!leave)
            co_return;
    }
    // The form's data is reset before the signal is sent. The emit stays last, as the receiver
    // closes the overlay and nothing here may rely on the form afterwards.
    if (controller)
        controller->resetForm();
    Q_EMIT closeRequested(QVariant());
}

void InscriptionApiFormModal::keyPressEvent(QKeyEvent *event)
{
    // Back navigation closes the form, through the same question.
    if (event->key() == Qt::Key_Escape) {
        // Reached when the key comes from the form or from a child that left it unhandled.
        // Accepting it stops it from travelling up to the overlay, whose guard would request a
        // second close.
        event->accept();
        QCoro::connect(requestClose(), this, []() {});
        return;
    }
    QWidget::keyPressEvent(event);
}

// Shows the form and waits until the overlay closes. The result is true after a save and empty in
// the other cases, including when no controller is registered.
QCoro::Task<QVariant> InscriptionApiFormModal::open(QVariant arguments)
{
    Q_UNUSED(arguments);
    auto *controller = ServiceRegistry::instance().findOrNull<InscriptionApiController>();
    if (!controller)
        co_return QVariant();
    QWidget *host = WindowOverlay::defaultHost();
    const QSize window = host ? host->window()->size() : QSize(1280, 800);
    AppFormDialog::Options options;
    options.maxWidth = InscriptionFormRules::dialogMaxWidth(window.width());
    options.padding = QMargins();
    // The form has its own scroll area between a fixed header and footer; a scrolling dialog
    // around it would move those two away as well.
    options.scrollable = false;
    // A click beside the dialog must not close it, because that path would skip requestClose and
    // its question.
    options.barrierDismissible = false;
    QPointer<InscriptionApiController> held(controller);
    const std::function<QWidget *(QWidget *)> builder = [controller, window, held, host](QWidget *dialog) -> QWidget * {
        auto *content = new InscriptionApiFormModal(controller, window);
        if (host)
            new WindowSizeFollower(host->window(), content);
        // The cast is unchecked and relies on the dialog helper passing its WindowOverlay to the
        // builder. The guarded pointer covers a closeRequested that comes after the overlay has
        // gone.
        QPointer<WindowOverlay> overlay(static_cast<WindowOverlay *>(dialog));
        new BackNavigationGuard(dialog, content);
        QObject::connect(content, &InscriptionApiFormModal::closeRequested, content, [overlay](const QVariant &result) {
            if (overlay)
                overlay->closeWith(result);
        });
        // However it closes, the form is reset.
        QObject::connect(overlay.data(), &WindowOverlay::closed, controller, [held]() {
            if (held)
                held->resetForm();
        });
        return content;
    };
    const QVariant result = co_await showAppFormDialog(builder, options, host);
    // An empty or false result becomes an empty value, so a caller has just two outcomes to tell
    // apart.
    co_return result.toBool() ? QVariant(true) : QVariant();
}

// Ties the controller's dialog key to open, so that code asking for the form by key needs no
// knowledge of this class. It has to run before the form is first requested that way.
void InscriptionApiFormModal::registerDialog()
{
    WidgetUiPort::registerDialog(InscriptionApiController::kFormDialog, &InscriptionApiFormModal::open);
}

} // namespace app
