/*
 * Builds the settings page once in the constructor, as the first page of a stack, and lays other
 * views over it as the controller's state asks. Clicks change nothing here directly: they call the
 * controller or a service behind it, whose signals come back to showState, refreshLanguageOptions
 * or refreshUpdateRow, and those read the current state again and redraw. The pending-changes and
 * legal views are created on demand in showState and deleted there as well, so m_pending and
 * m_legal are null whenever no such view exists. The free functions at the top make the labels,
 * tints, card frames and rows that the build methods share.
 */
#include "app/modules/settings/views/settings_view.h"

#include "app/core/constants/dynamic_app_colors.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/service_registry.h"
#include "app/modules/pending_sync/views/pending_sync_content.h"
#include "app/modules/settings/controllers/settings_controller.h"
#include "app/modules/settings/views/legal_document_view.h"
#include "app/services/language/language_service.h"
#include "app/translations/app_languages.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/language_flag_icon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {

namespace {

// Makes a wrapping text that lets the mouse through. Many of these labels lie inside a
// QPushButton, and a label that took the mouse itself would keep the press from the button under
// it.
QLabel *settingsLabel(const QString &text, const QString &style, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(style);
    l->setWordWrap(true);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// A button holding a layout of wrapped texts: as tall as they need, not the
// fixed height of a one-line button.
void settingsLetButtonGrow(QPushButton *button)
{
    // The Minimum policy takes the size hint as a floor and lets the layout give more height. A
    // push button's default vertical policy is Fixed, which would hold it at its hint and cut off
    // a text that wraps to a second line.
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

// Gives the style sheet form of the accent with its opacity replaced; alpha runs from 0 to 1, so
// 0.12 is a 12% wash for a badge. It works on a copy, and the caller's colour stays opaque for
// icons and borders.
QString settingsTint(const QColor &accent, double alpha)
{
    QColor tint = accent;
    tint.setAlphaF(alpha);
    return StyleSheetBuilder::css(tint);
}

// A card: an icon in a tinted badge, a title and one line, then its body.
QWidget *settingsCardFrame(const QString &name, const QString &icon, const QString &title, const QString &description,
                           QWidget *body, QWidget *parent)
{
    // The accent is read once here and baked into the badge's style and pixmap, so a card keeps
    // the colours it was built with.
    const QColor accent = appColors().primary();
    auto *card = new QWidget(parent);
    card->setObjectName(name);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *badge = new QLabel(card);
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;").arg(settingsTint(accent, 0.12)));
    // The icon is drawn for the card's pixel ratio, which keeps the 22 px glyph sharp on a dense
    // screen.
    badge->setPixmap(AppIcons::pixmap(icon, accent, 22, card->devicePixelRatioF()));
    header->addWidget(badge, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(settingsLabel(title,
                                   StyleSheetBuilder::themed(QStringLiteral("font-size:16px;font-weight:bold;color:{textPrimary};")),
                                   card));
    texts->addWidget(settingsLabel(description,
                                   StyleSheetBuilder::themed(QStringLiteral("font-size:13px;color:{textMuted};")), card));
    // The stretch of 1 gives the texts all the width left by the badge, which is what makes a long
    // description wrap late.
    header->addLayout(texts, 1);
    column->addLayout(header);
    // The build methods create the body under the frame that holds all cards. Moving it under this
    // card makes the card its owner, so the two are shown and deleted together.
    body->setParent(card);
    column->addWidget(body);
    return card;
}

// A one-pixel line between cards. It is a styled QFrame with a fixed height, so the column's
// layout can't stretch it.
QFrame *settingsDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("background:{border};border:none;")));
    return line;
}

// A tappable row of the About card: icon, label, and a value or a chevron.
QPushButton *settingsAboutButton(const QString &name, const QString &icon, QLabel **label, QWidget *parent)
{
    // The row's text starts out empty: the label is handed back through the pointer, and the
    // caller must set its text. This lets the update row change its wording later, while fixed
    // rows set it once.
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(48);
    settingsLetButtonGrow(button);
    button->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{border:none;border-radius:10px;text-align:left;background:{surfaceMuted};}"
                       "QPushButton:hover{background:{border};}")));
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(14, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(AppIcons::label(icon, QStringLiteral("textSecondary"), 20, button));
    *label = settingsLabel(QString(), StyleSheetBuilder::themed(QStringLiteral("font-size:14px;color:{textPrimary};")),
                           button);
    row->addWidget(*label, 1);
    row->addWidget(AppIcons::label(QStringLiteral("chevron-right"), QStringLiteral("textDisabled"), 20, button));
    return button;
}

// Answers through the language service when there is one. Otherwise it compares language codes
// with the translations' current locale, so two locales of the same language count as equal, and
// with no current locale no language is current.
bool settingsIsCurrentLanguage(const LanguageService *service, const AppLocale &locale)
{
    if (service)
        return service->isCurrentLanguage(locale);
    const std::optional<AppLocale> current = CurrentLocale::instance().locale();
    return current && current->languageCode() == locale.languageCode();
}

} // namespace

// A null controller is looked up in the registry, and one must be found, since the build methods
// and the connections below use it unchecked. The language service may be missing: it is looked up
// with findOrNull and tested before use.
SettingsView::SettingsView(SettingsController *controller, PendingSyncService *service, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller ? controller : ServiceRegistry::instance().find<SettingsController>())
    , m_service(service)
    , m_language(ServiceRegistry::instance().findOrNull<LanguageService>())
{
    setObjectName(QStringLiteral("settings_view"));
    // The view must be able to take the focus itself, or Escape would not reach keyPressEvent when
    // no child holds the focus.
    setFocusPolicy(Qt::StrongFocus);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    root->addWidget(m_stack);

    auto *scroll = new QScrollArea(m_stack);
    scroll->setObjectName(QStringLiteral("settings_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width. With the horizontal bar off, this is what makes texts
    // wrap in a narrow window instead of running out of sight.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("settings_page"));
    page->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("#settings_page{background:{surfaceMuted};}")));
    auto *outer = new QHBoxLayout(page);
    outer->setContentsMargins(16, 16, 16, 24);
    auto *content = new QWidget(page);
    // The cap works with the two stretches around the content further down. On a page 1000 px
    // wide, the margins take 32, the content stops at 760 and the stretches share the rest, which
    // centres it; a narrower page gives the content the whole width.
    content->setMaximumWidth(760);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *title = new QLabel(t("settings_title"), content);
    title->setObjectName(QStringLiteral("settings_title"));
    title->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("font-size:22px;font-weight:bold;color:{textPrimary};")));
    column->addWidget(title);

    auto *cards = new QFrame(content);
    cards->setObjectName(QStringLiteral("settings_cards"));
    // The selector names this frame alone. Without it the border and background would also apply
    // to the widgets inside the frame.
    cards->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("#settings_cards{background:{card};border:1px solid {border};border-radius:16px;}")));
    auto *cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(0, 4, 0, 4);
    cardColumn->setSpacing(0);
    cardColumn->addWidget(buildLanguageCard(cards));
    cardColumn->addWidget(settingsDivider(cards));
    cardColumn->addWidget(buildNotificationsCard(cards));
    cardColumn->addWidget(settingsDivider(cards));
    cardColumn->addWidget(buildPendingSyncCard(cards));
    cardColumn->addWidget(settingsDivider(cards));
    cardColumn->addWidget(buildAboutCard(cards));
    column->addWidget(cards);
    column->addStretch(1);
    outer->addStretch(0);
    outer->addWidget(content, 1);
    outer->addStretch(0);
    scroll->setWidget(page);
    // The cards must be added first: showState returns to them as page 0 of the stack.
    m_stack->addWidget(scroll);

    // Both signals lead to the same slot, which reads the whole state from the controller, so it
    // doesn't matter which of them arrives first.
    connect(m_controller, &SettingsController::showPendingSyncChanged, this, &SettingsView::showState);
    connect(m_controller, &SettingsController::activeLegalDocumentChanged, this, &SettingsView::showState);
    if (m_language)
        connect(m_language.data(), &LanguageService::currentLocaleChanged, this, &SettingsView::refreshLanguageOptions);
    // Nothing has been signalled yet, so this first call shows a view that the controller already
    // had open before this page was made.
    showState();
}

QWidget *SettingsView::buildLanguageCard(QWidget *parent)
{
    // Each supported language becomes a button with its flag, its own name, its French name and a
    // check mark. The buttons are built without their final look, which refreshLanguageOptions
    // gives them.
    auto *body = new QWidget(parent);
    auto *options = new QVBoxLayout(body);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(10);
    for (const AppLocale &locale : AppLanguages::supportedLocales()) {
        auto *option = new QPushButton(body);
        option->setObjectName(QStringLiteral("settings_language_") + locale.languageCode());
        // The code is kept on the button so that refreshLanguageOptions can rebuild the locale
        // from it, without a second list to hold in step with the buttons.
        option->setProperty("languageCode", locale.languageCode());
        option->setFlat(true);
        option->setCursor(Qt::PointingHandCursor);
        option->setMinimumHeight(58);
        settingsLetButtonGrow(option);
        auto *row = new QHBoxLayout(option);
        row->setContentsMargins(14, 8, 14, 8);
        row->setSpacing(12);
        auto *flag = new LanguageFlagIcon(locale, 16, option);
        // Like the texts, the flag and the check mark let the mouse through, so a click anywhere
        // on the row reaches the button.
        flag->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(flag);
        auto *names = new QVBoxLayout;
        names->setSpacing(0);
        auto *name = settingsLabel(AppLanguages::getLanguageName(locale), QString(), option);
        // This object name and that of the check mark are how refreshLanguageOptions finds the two
        // labels inside each button. Renaming one here alone would leave it without its style or
        // its visibility.
        name->setObjectName(QStringLiteral("settings_language_name"));
        // A N'Ko name starts on the left like the others.
        name->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
        names->addWidget(name);
        names->addWidget(settingsLabel(AppLanguages::getLanguageNameInFrench(locale),
                                       StyleSheetBuilder::themed(QStringLiteral("font-size:12px;color:{textMuted};")), option));
        row->addLayout(names, 1);
        auto *check = new QLabel(option);
        check->setObjectName(QStringLiteral("settings_language_check"));
        check->setAttribute(Qt::WA_TransparentForMouseEvents);
        check->setPixmap(AppIcons::pixmap(QStringLiteral("check"), appColors().primary(), 20, option->devicePixelRatioF()));
        row->addWidget(check);
        // The controller is not owned by this view and may go first. The guarded pointer turns
        // null then, and a click does nothing.
        QPointer<SettingsController> controller(m_controller);
        // The click only asks for the language. The marks move when the service reports the
        // change, so they follow the locale in force rather than the row that was pressed.
        connect(option, &QPushButton::clicked, this, [controller, locale]() {
            if (controller)
                controller->selectLanguage(locale);
        });
        m_languageOptions.append(option);
        options->addWidget(option);
    }
    // Runs once all the buttons are in the list, to give each its first border, name style and
    // check mark.
    refreshLanguageOptions();
    return settingsCardFrame(QStringLiteral("settings_language_card"), QStringLiteral("globe"), t("settings_language"),
                             t("settings_language_desc"), body, parent);
}

// Restyles each option from the locale now in force, so it can be called at any time and as often
// as needed. When no option matches, all of them take the plain look and no check mark shows.
void SettingsView::refreshLanguageOptions()
{
    const QColor accent = appColors().primary();
    for (QPushButton *option : std::as_const(m_languageOptions)) {
        const AppLocale locale(option->property("languageCode").toString());
        const bool current = settingsIsCurrentLanguage(m_language.data(), locale);
        // The state is also published as a property, so it can be read from the button without
        // looking at its style.
        option->setProperty("current", current);
        option->setStyleSheet(
            current ? QStringLiteral("QPushButton{border:2px solid %1;border-radius:12px;background:%2;text-align:left;}")
                          .arg(StyleSheetBuilder::css(accent), settingsTint(accent, 0.08))
                    : StyleSheetBuilder::themed(QStringLiteral(
                          "QPushButton{border:1px solid {border};border-radius:12px;background:{card};text-align:left;}")));
        // The name needs a style of its own because the button's rule is limited to QPushButton
        // and gives its labels neither weight nor colour.
        if (auto *name = option->findChild<QLabel *>(QStringLiteral("settings_language_name"))) {
            name->setStyleSheet(current ? QStringLiteral("font-size:15px;font-weight:bold;color:%1;").arg(StyleSheetBuilder::css(accent))
                                        : StyleSheetBuilder::themed(QStringLiteral("font-size:15px;color:{textPrimary};")));
        }
        if (auto *check = option->findChild<QLabel *>(QStringLiteral("settings_language_check")))
            check->setVisible(current);
    }
}

QWidget *SettingsView::buildNotificationsCard(QWidget *parent)
{
    const QColor accent = appColors().primary();
    // The row is a frame, not a button: the check box at its end is the part that acts.
    auto *body = new QFrame(parent);
    body->setObjectName(QStringLiteral("settings_notifications_row"));
    body->setStyleSheet(QStringLiteral("#settings_notifications_row{background:%1;border-radius:12px;}")
                            .arg(settingsTint(accent, 0.06)));
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    row->addWidget(AppIcons::label(QStringLiteral("bell"), QStringLiteral("primary"), 20, body));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(settingsLabel(t("settings_notifications"),
                                   StyleSheetBuilder::themed(QStringLiteral("font-size:14px;font-weight:600;color:{textPrimary};")),
                                   body));
    texts->addWidget(settingsLabel(t("settings_notifications_desc"),
                                   StyleSheetBuilder::themed(QStringLiteral("font-size:12px;color:{textMuted};")), body));
    row->addLayout(texts, 1);
    m_notificationsSwitch = new QCheckBox(body);
    m_notificationsSwitch->setObjectName(QStringLiteral("settings_notifications_switch"));
    m_notificationsSwitch->setCursor(Qt::PointingHandCursor);
    // The stored value is set before the signals are connected. In the other order, an enabled
    // setting would fire toggled while the card is being built and call the controller as if the
    // user had clicked.
    m_notificationsSwitch->setChecked(m_controller->notificationsEnabled());
    m_notificationsSwitch->setAccessibleName(t("settings_notifications"));
    row->addWidget(m_notificationsSwitch);
    connect(m_notificationsSwitch, &QCheckBox::toggled, m_controller, &SettingsController::toggleNotifications);
    // Follows changes made elsewhere. After the user's own click the box already shows the new
    // value and is left alone. The switch is the connection's context, so the lambda can't run
    // once the switch is gone.
    connect(m_controller, &SettingsController::notificationsEnabledChanged, m_notificationsSwitch,
            [this](bool enabled) {
                if (m_notificationsSwitch->isChecked() != enabled)
                    m_notificationsSwitch->setChecked(enabled);
            });
    return settingsCardFrame(QStringLiteral("settings_notifications_card"), QStringLiteral("bell"),
                             t("settings_notifications"), t("settings_notifications_desc"), body, parent);
}

QWidget *SettingsView::buildPendingSyncCard(QWidget *parent)
{
    // The button itself serves as the card's body, so the whole lower part can be pressed.
    auto *open = new QPushButton(parent);
    open->setObjectName(QStringLiteral("settings_pending_sync_open"));
    open->setFlat(true);
    open->setCursor(Qt::PointingHandCursor);
    open->setMinimumHeight(56);
    settingsLetButtonGrow(open);
    open->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{border:none;border-radius:10px;text-align:left;background:{surfaceMuted};}"
                       "QPushButton:hover{background:{border};}")));
    auto *row = new QHBoxLayout(open);
    row->setContentsMargins(14, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(AppIcons::label(QStringLiteral("alert-triangle"), QStringLiteral("warning"), 20, open));
    auto *texts = new QVBoxLayout;
    texts->addWidget(settingsLabel(t("settings_pending_sync_open"), QStringLiteral("font-size:14px;font-weight:600;"), open));
    texts->addWidget(settingsLabel(t("settings_pending_sync_open_desc"),
                                   StyleSheetBuilder::themed(QStringLiteral("font-size:12px;color:{textMuted};")), open));
    row->addLayout(texts, 1);
    row->addWidget(AppIcons::label(QStringLiteral("chevron-right"), QStringLiteral("textDisabled"), 20, open));
    // Only the controller's state changes here; its showPendingSyncChanged signal then brings
    // showState to build and show the view.
    connect(open, &QPushButton::clicked, m_controller, &SettingsController::openPendingSync);
    return settingsCardFrame(QStringLiteral("settings_pending_sync_card"), QStringLiteral("cloud-off"),
                             t("settings_pending_sync"), t("settings_pending_sync_desc"), open, parent);
}

QWidget *SettingsView::buildAboutCard(QWidget *parent)
{
    // Rows are added from top to bottom: the version, the update check where it is offered, then
    // the two legal documents.
    auto *body = new QWidget(parent);
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);

    auto *version = new QFrame(body);
    version->setObjectName(QStringLiteral("settings_version_row"));
    version->setMinimumHeight(48);
    version->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("#settings_version_row{border-radius:10px;background:{surfaceMuted};}")));
    auto *versionLine = new QHBoxLayout(version);
    versionLine->setContentsMargins(14, 8, 14, 8);
    versionLine->setSpacing(12);
    versionLine->addWidget(AppIcons::label(QStringLiteral("check"), QStringLiteral("textSecondary"), 20, version));
    versionLine->addWidget(settingsLabel(t("settings_version"),
                                         StyleSheetBuilder::themed(QStringLiteral("font-size:14px;color:{textPrimary};")),
                                         version),
                           1);
    m_versionValue = settingsLabel(m_controller->shownVersion(),
                                   StyleSheetBuilder::themed(QStringLiteral("font-size:14px;font-weight:600;color:{textSecondary};")),
                                   version);
    m_versionValue->setObjectName(QStringLiteral("settings_version_value"));
    // Undoes the wrapping set by settingsLabel, so the version stays on one line while the caption
    // beside it, with its stretch of 1, takes the remaining width.
    m_versionValue->setWordWrap(false);
    versionLine->addWidget(m_versionValue);
    rows->addWidget(version);
    // The text is read again through shownVersion instead of taken from the signal, so the first
    // display and later ones are formed the same way.
    connect(m_controller, &SettingsController::appVersionChanged, m_versionValue,
            [this]() { m_versionValue->setText(m_controller->shownVersion()); });

    // Read once, when the card is built.
    if (m_controller->canCheckDesktopUpdate()) {
        // When the check isn't offered, m_updateRow and m_updateLabel stay null and
        // refreshUpdateRow has nothing to do.
        m_updateRow = settingsAboutButton(QStringLiteral("settings_update_row"), QStringLiteral("download"),
                                          &m_updateLabel, body);
        QPointer<SettingsController> controller(m_controller);
        // The running check is tested again at the click, besides the row being disabled, so one
        // check is not started on top of another.
        connect(m_updateRow, &QPushButton::clicked, this, [controller]() {
            if (controller && !controller->isCheckingUpdate())
                controller->checkForAppUpdate();
        });
        connect(m_controller, &SettingsController::isCheckingUpdateChanged, this, &SettingsView::refreshUpdateRow);
        // Gives the row its first text, since settingsAboutButton leaves the label empty, and
        // disables it at once if a check is already running.
        refreshUpdateRow();
        rows->addWidget(m_updateRow);
    }

    // One pointer serves both legal rows: each call to settingsAboutButton overwrites it, so a
    // row's text must be set before the next row is made.
    QLabel *label = nullptr;
    auto *terms = settingsAboutButton(QStringLiteral("settings_terms_row"), QStringLiteral("notes"), &label, body);
    label->setText(t("settings_terms"));
    // The controller is the connection's context, so the click is dropped once the controller is
    // gone. The row, as the sender, ends the connection when this page is deleted.
    connect(terms, &QPushButton::clicked, m_controller,
            [this]() { m_controller->openLegalDocument(LegalDocumentType::Terms); });
    rows->addWidget(terms);
    auto *privacy = settingsAboutButton(QStringLiteral("settings_privacy_row"), QStringLiteral("shield"), &label, body);
    label->setText(t("settings_privacy"));
    connect(privacy, &QPushButton::clicked, m_controller,
            [this]() { m_controller->openLegalDocument(LegalDocumentType::Privacy); });
    rows->addWidget(privacy);
    return settingsCardFrame(QStringLiteral("settings_about_card"), QStringLiteral("info"), t("settings_about"),
                             t("settings_about_desc"), body, parent);
}

void SettingsView::refreshUpdateRow()
{
    // The row exists only where the controller offered the check when the card was built.
    if (!m_updateRow)
        return;
    const bool checking = m_controller->isCheckingUpdate();
    m_updateLabel->setText(checking ? t("app_update_checking") : t("settings_check_update"));
    // No action while a check runs.
    m_updateRow->setEnabled(!checking);
}

void SettingsView::showState()
{
    // Works in three steps: pick or build the view the controller asks for, bring it to the front,
    // then delete those no longer wanted. It relies on the controller's state alone, so a repeated
    // call with nothing changed keeps the same widgets.
    QWidget *shown = nullptr;
    if (m_controller->showPendingSync()) {
        if (!m_pending) {
            QPointer<SettingsController> controller(m_controller);
            // Built anew each time it is shown, so it refreshes on show.
            m_pending = new PendingSyncContent(
                [controller]() {
                    if (controller)
                        controller->closePendingSync();
                },
                m_service, m_stack);
            m_stack->addWidget(m_pending);
        }
        shown = m_pending;
    } else if (const std::optional<LegalDocumentType> document = m_controller->activeLegalDocument()) {
        // A legal view is made for one document and can't change it. If the terms are open and the
        // privacy text is asked for, the old view goes and the null pointer makes the next block
        // build another.
        if (m_legal && m_legalType != int(*document)) {
            m_stack->removeWidget(m_legal);
            m_legal->deleteLater();
            m_legal = nullptr;
        }
        if (!m_legal) {
            QPointer<SettingsController> controller(m_controller);
            m_legal = new LegalDocumentContent(
                *document,
                [controller]() {
                    if (controller)
                        controller->closeLegalDocument();
                },
                m_stack);
            // Remembered beside the view for the comparison above, so a further call for the same
            // document keeps the view and its scroll position.
            m_legalType = int(*document);
            m_stack->addWidget(m_legal);
        }
        shown = m_legal;
    }
    // The switch comes before the removals below, so a view is no longer the current one when it
    // leaves the stack. With nothing asked for, page 0 brings the cards back.
    m_stack->setCurrentWidget(shown ? shown : m_stack->widget(0));
    // The pending view is dropped as soon as it isn't the one shown, so the next opening starts
    // with a new one.
    if (m_pending && shown != m_pending) {
        m_stack->removeWidget(m_pending);
        // Deletion waits for the event loop, because this call may come from a button inside that
        // very view: its click closes the view in the controller, which signals back here before
        // the click handler has returned.
        m_pending->deleteLater();
        m_pending = nullptr;
    }
    // The test asks the controller, not what is shown. A legal document covered by the pending
    // view is therefore kept, and comes back as it was when the pending view closes.
    if (m_legal && !m_controller->activeLegalDocument()) {
        m_stack->removeWidget(m_legal);
        m_legal->deleteLater();
        m_legal = nullptr;
        m_legalType = -1;
    }
}

// Closes one view for each call, in the order showState ranks them: with both open, the first back
// gesture closes the pending view and the second the legal document. Only the controller is
// changed, and its signal makes showState redraw. The result tells the event handlers whether the
// gesture was used up.
bool SettingsView::closeOverlaidView()
{
    if (m_controller->showPendingSync()) {
        m_controller->closePendingSync();
        return true;
    }
    if (m_controller->activeLegalDocument()) {
        m_controller->closeLegalDocument();
        return true;
    }
    return false;
}

void SettingsView::keyPressEvent(QKeyEvent *event)
{
    // The key is tested first, so other keys never close anything. When the cards are showing,
    // closeOverlaidView returns false and the key goes to the base class, which leaves it for the
    // parent to handle.
    if ((event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) && closeOverlaidView()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsView::mouseReleaseEvent(QMouseEvent *event)
{
    // The mouse's back button follows the same rule as the keys: it is accepted when it closed
    // something and passed on otherwise.
    if (event->button() == Qt::BackButton && closeOverlaidView()) {
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace app
