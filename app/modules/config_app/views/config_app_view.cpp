/*
 * Lays out a scrolling page of header, cards, message banner and submit button, with a loading
 * layer stretched over it. The controller holds the state: its signals lead to the sync methods,
 * which read it afresh and redraw one part, so they can be repeated in any order once the widgets
 * exist. A click goes the other way, through the form's check to the controller's save. Width
 * changes come in through resizeEvent() and reach the cards only when the class changes.
 */
#include "app/modules/config_app/views/config_app_view.h"

#include "app/core/constants/dynamic_app_colors.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/config_app/controllers/config_app_controller.h"
#include "app/modules/config_app/views/config_app_form.h"
#include "app/modules/config_app/widgets/config_assistant_card.h"
#include "app/modules/config_app/widgets/config_colors_card.h"
#include "app/modules/config_app/widgets/config_localite_card.h"
#include "app/modules/config_app/widgets/config_main_card.h"
#include "app/modules/config_app/widgets/config_regle_moyenne_card.h"
#include "app/modules/config_app/widgets/config_remises_card.h"
#include "app/modules/config_app/widgets/config_two_fa_card.h"
#include "app/modules/config_app/widgets/config_working_hours_card.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

ConfigAppView::ConfigAppView(ConfigAppController &controller, ConfigAppForm &form, QWidget *parent)
    : QWidget(parent)
    , m_controller(&controller)
    , m_form(form)
{
    setObjectName(QStringLiteral("config_app_view"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("config_app_scroll"));
    // The content follows the viewport's width, which the wrapped labels need because there is no
    // horizontal bar to reach text that is cut off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("config_app_content"));
    m_column = new QVBoxLayout(content);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll);

    // The header in the colours in force, not the ones being edited.
    m_header = new QFrame(content);
    m_header->setObjectName(QStringLiteral("config_app_header"));
    // The selector names the header itself, so the gradient and rounded corners don't pass down to
    // the labels inside it.
    m_header->setStyleSheet(QStringLiteral("#config_app_header{border-radius:16px;background:qlineargradient("
                                           "x1:0,y1:0,x2:1,y2:1,stop:0 %1,stop:1 %2);}")
                                .arg(appColors().primary().name(), appColors().sidebar().name()));
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(20, 18, 20, 18);
    auto *icon = new QLabel(m_header);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("settings"), QColor(Qt::white), 26));
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background:rgba(255,255,255,0.2);border-radius:10px;"));
    headerRow->addWidget(icon);
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(AppTranslations::tr(QStringLiteral("config_title")), m_header);
    title->setObjectName(QStringLiteral("config_app_title"));
    title->setStyleSheet(QStringLiteral("color:white;font-weight:700;font-size:20px;"));
    title->setWordWrap(true);
    texts->addWidget(title);
    m_subtitle = new QLabel(AppTranslations::tr(QStringLiteral("config_subtitle")), m_header);
    m_subtitle->setObjectName(QStringLiteral("config_app_subtitle"));
    m_subtitle->setStyleSheet(QStringLiteral("color:white;"));
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_subtitle);
    headerRow->addLayout(texts, 1);
    m_column->addWidget(m_header);

    // The list order is the order on the page, and applyWidthClass() and syncRights() reach the
    // cards only through this list.
    m_cards << new ConfigMainCard(controller, form, content) << new ConfigWorkingHoursCard(controller, form, content)
            << new ConfigRemisesCard(controller, form, content) << new ConfigRegleMoyenneCard(controller, content)
            << new ConfigLocaliteCard(controller, form, content) << new ConfigColorsCard(controller, content)
            << new ConfigTwoFaCard(controller, content) << new ConfigAssistantCard(controller, content);
    for (ConfigCard *card : std::as_const(m_cards))
        m_column->addWidget(card);

    m_banner = new QLabel(content);
    m_banner->setObjectName(QStringLiteral("config_app_banner"));
    m_banner->setWordWrap(true);
    m_column->addWidget(m_banner);

    m_submit = new QPushButton(content);
    m_submit->setObjectName(QStringLiteral("config_app_submit"));
    m_submit->setMinimumHeight(48);
    m_submit->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:12px;"
                                           "font-weight:700;font-size:15px;}")
                                .arg(appColors().primary().name(), appColors().navbarText().name()));
    connect(m_submit, &QPushButton::clicked, this, &ConfigAppView::submit);
    m_column->addWidget(m_submit);
    m_column->addStretch(1);

    // Above everything: takes the pointer while the settings load.
    m_loading = new QWidget(this);
    // The layer is a child of the view but in no layout, so resizeEvent() and syncLoading() have
    // to set its size by hand.
    m_loading->setObjectName(QStringLiteral("config_app_loading"));
    m_loading->setAttribute(Qt::WA_StyledBackground);
    m_loading->setStyleSheet(QStringLiteral("#config_app_loading{background:rgba(255,255,255,0.7);}"));
    auto *loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addStretch(1);
    auto *spinner = new QProgressBar(m_loading);
    // An empty range turns the bar into a busy indicator, as there is no progress figure to show.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(160);
    loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    auto *loadingText = new QLabel(AppTranslations::tr(QStringLiteral("config_loading")), m_loading);
    loadingText->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};")));
    loadingColumn->addWidget(loadingText, 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);

    connect(&controller, &ConfigAppController::messagesChanged, this, &ConfigAppView::syncBanner);
    connect(&controller, &ConfigAppController::savingChanged, this, &ConfigAppView::syncSubmit);
    connect(&controller, &ConfigAppController::configChanged, this, &ConfigAppView::syncSubmit);
    connect(&controller, &ConfigAppController::loadingChanged, this, &ConfigAppView::syncLoading);
    connect(&controller, &ControllerBase::permissionsChanged, this, &ConfigAppView::syncRights);
    // The signals only report later changes, so the first state is drawn here by hand. This call
    // has to come after the cards and the button exist, because applyWidthClass() uses both; Wide
    // stands until the first resizeEvent().
    applyWidthClass(ConfigScreenMetrics::WidthClass::Wide);
    syncBanner();
    syncSubmit();
    syncLoading();
    syncRights();
}

// Can be called without the button, so it checks for a running save itself instead of relying on
// the button being disabled. One failing field is enough to stop the save. The completion callback
// is empty because the banner and the button follow the controller's signals.
void ConfigAppView::submit()
{
    if (!m_controller || m_controller->isSaving())
        return;
    if (!m_form.validate())
        return;
    m_controller->whenDone(m_controller->saveConfigApp(), []() {});
}

void ConfigAppView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_loading->setGeometry(rect());
    applyWidthClass(ConfigScreenMetrics::classify(event->size().width()));
}

// Passes a new width class to the margins, the subtitle and the cards, and does nothing while the
// class stays the same, so dragging the window edge doesn't redo the layout at every pixel.
// m_widthApplied lets the first call through: m_widthClass already starts as Wide, and the
// constructor's call with Wide would otherwise return without setting a margin.
void ConfigAppView::applyWidthClass(ConfigScreenMetrics::WidthClass widthClass)
{
    if (m_widthApplied && widthClass == m_widthClass)
        return;
    m_widthApplied = true;
    m_widthClass = widthClass;
    const int padding = ConfigScreenMetrics::outerPadding(widthClass);
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(ConfigScreenMetrics::spacing(widthClass));
    m_subtitle->setVisible(widthClass != ConfigScreenMetrics::WidthClass::Narrow);
    for (ConfigCard *card : std::as_const(m_cards))
        card->applyWidthClass(widthClass);
    // The button's wording depends on m_widthClass, so this has to follow the assignment above.
    syncSubmit();
}

// An error wins over a success when both are set, and a message of spaces alone counts as none.
// With error " " and success "Saved", the trimmed error is empty, so the success text and its
// colours are shown.
void ConfigAppView::syncBanner()
{
    if (!m_controller)
        return;
    const QString error = m_controller->errorMessage().trimmed();
    const QString success = m_controller->successMessage().trimmed();
    if (error.isEmpty() && success.isEmpty()) {
        m_banner->clear();
        m_banner->hide();
        m_banner->setProperty("tone", QString());
        return;
    }
    const bool isError = !error.isEmpty();
    m_banner->setText(isError ? error : success);
    m_banner->setProperty("tone", isError ? QStringLiteral("error") : QStringLiteral("success"));
    m_banner->setStyleSheet(StyleSheetBuilder::themed(
        isError ? QStringLiteral("background:{errorContainer};border:1px solid {errorBorder};color:{error};"
                                 "border-radius:{radius.md}px;padding:12px;")
                : QStringLiteral("background:{successContainer};border:1px solid {success};color:{success};"
                                 "border-radius:{radius.md}px;padding:12px;")));
    m_banner->show();
}

// Picks the caption in order: a running save first, then whether a configuration exists yet, then
// the width. With a configuration on a narrow screen it is common_edit; during a save it is
// config_saving, with the refresh icon and the button disabled, until savingChanged brings control
// back here with isSaving() false.
void ConfigAppView::syncSubmit()
{
    if (!m_controller)
        return;
    const bool narrow = m_widthClass == ConfigScreenMetrics::WidthClass::Narrow;
    QString key;
    if (m_controller->isSaving())
        key = QStringLiteral("config_saving");
    else if (!m_controller->config())
        key = narrow ? QStringLiteral("common_save") : QStringLiteral("config_save_button");
    else
        key = narrow ? QStringLiteral("common_edit") : QStringLiteral("config_update_button");
    m_submit->setText(AppTranslations::tr(key));
    m_submit->setEnabled(!m_controller->isSaving());
    AppIcons::setButtonIcon(m_submit, m_controller->isSaving() ? QStringLiteral("refresh") : QStringLiteral("check"),
                            QStringLiteral("onPrimary"), 20);
}

void ConfigAppView::syncLoading()
{
    if (!m_controller)
        return;
    m_loading->setGeometry(rect());
    m_loading->setVisible(m_controller->isLoading());
    // Siblings overlap in stacking order, so the layer is brought to the front to cover the page
    // and catch the clicks meant for it.
    if (m_controller->isLoading())
        m_loading->raise();
}

void ConfigAppView::syncRights()
{
    if (!m_controller)
        return;
    // Read-only without the right to change the settings.
    const bool editable = m_controller->canSave();
    for (ConfigCard *card : std::as_const(m_cards))
        card->setEnabled(editable);
    m_submit->setVisible(editable);
}

} // namespace app
