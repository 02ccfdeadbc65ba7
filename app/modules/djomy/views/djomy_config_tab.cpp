/*
 * Builds the configuration tab from three cards: the account and its credentials, the webhook
 * address, and the connection test. The constructor creates the widgets once, mostly without
 * values; refresh() then copies the controller's state into them. Clicks go back to the
 * controller, and its accountsChanged signal makes rebuildAccounts() refill the list and refresh
 * the rest. That is the only controller signal connected here, so other state changes appear at
 * the next refresh() call. The webhook card differs: its contents are discarded and rebuilt when
 * their values change.
 */
#include "app/modules/djomy/views/djomy_config_tab.h"

#include "app/core/constants/djomy_palette.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/djomy/controllers/djomy_integration_controller.h"
#include "app/modules/djomy/widgets/djomy_widgets.h"
#include "app/translations/app_translations.h"
#include "app/utils/djomy_provider_settings.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/flow_layout.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

// The parent may be null, as in the webhook card: adding the label to a layout installed on a
// widget gives it a parent then.
QLabel *djomyMutedText(const QString &text, QWidget *parent)
{
    auto *label = DjomyWidgets::plainLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size:12px; color:%1;").arg(StyleSheetBuilder::css(DjomyPalette::mutedText())));
    return label;
}

// The ink colour serves both the border and the text, so %2 appears twice; arg() with two values
// fills every marker in a single pass.
QString djomyChipStyle(const QColor &fill, const QColor &ink)
{
    return QStringLiteral("QLabel{background:%1; border:1px solid %2; border-radius:6px; padding:4px 8px; color:%2;"
                          " font-size:12px; font-weight:600;}")
        .arg(StyleSheetBuilder::css(fill), StyleSheetBuilder::css(ink));
}

} // namespace

DjomyConfigTab::DjomyConfigTab(DjomyIntegrationController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("djomyConfigTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(buildAccountCard());
    layout->addWidget(buildWebhookCard());
    layout->addWidget(buildTestCard());
    layout->addStretch(1);
    // This must follow the creation of all three cards: rebuildAccounts() ends in refresh(), which
    // writes to widgets of each card through members that the build methods set.
    connect(&m_controller, &DjomyIntegrationController::accountsChanged, this, &DjomyConfigTab::rebuildAccounts);
    rebuildAccounts();
    refresh();
}

QWidget *DjomyConfigTab::buildAccountCard()
{
    // The card helper returns the frame and sets this pointer to the layout that takes the
    // contents, so it can be used only after that call.
    QVBoxLayout *body = nullptr;
    QFrame *card = DjomyWidgets::card(QStringLiteral("settings"), t("djomy_config_title"), &body);
    card->setObjectName(QStringLiteral("djomyAccountCard"));
    body->addWidget(djomyMutedText(t("djomy_config_help"), card));

    m_accounts = new QComboBox(card);
    m_accounts->setObjectName(QStringLiteral("djomyAccountChoice"));
    m_accounts->setToolTip(t("djomy_select_api"));
    // The activated signal fires on a user's choice only. Clearing, filling and selecting in
    // rebuildAccounts() therefore never reach selectApiExterne(); with currentIndexChanged, each
    // rebuild would call back into the controller.
    connect(m_accounts, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_accounts->itemData(index);
        if (id.isValid())
            m_controller.selectApiExterne(id.toLongLong());
    });
    body->addWidget(m_accounts);

    // Stands in for the account list when there is none; refresh() shows one or the other, never
    // both.
    m_noAccount = new QWidget(card);
    auto *none = new QVBoxLayout(m_noAccount);
    none->setContentsMargins(0, 0, 0, 0);
    auto *noApi = DjomyWidgets::plainLabel(t("djomy_no_api"), m_noAccount);
    noApi->setStyleSheet(QStringLiteral("color:%1;").arg(StyleSheetBuilder::css(DjomyPalette::warningText())));
    none->addWidget(noApi);
    m_preset = DjomyWidgets::filledButton(QStringLiteral("plus"), t("djomy_create_preset"));
    m_preset->setObjectName(QStringLiteral("djomyPresetButton"));
    // The action is a coroutine and a slot cannot wait for it, so the task is handed to run(). The
    // same pattern serves the save and test buttons.
    connect(m_preset, &QPushButton::clicked, this, [this]() { m_controller.run(m_controller.createDjomyPreset()); });
    none->addWidget(m_preset, 0, Qt::AlignLeft);
    body->addWidget(m_noAccount);

    auto *chipRow = new QHBoxLayout;
    m_chip = DjomyWidgets::plainLabel(QString(), card);
    m_chip->setObjectName(QStringLiteral("djomyCredentialsChip"));
    m_accountName = DjomyWidgets::plainLabel(QString(), card);
    m_accountName->setStyleSheet(QStringLiteral("font-weight:600;"));
    chipRow->addWidget(m_chip);
    chipRow->addWidget(m_accountName, 1);
    body->addLayout(chipRow);

    m_readOnly = djomyMutedText(t("djomy_configure_required"), card);
    m_readOnly->setObjectName(QStringLiteral("djomyReadOnlyNote"));
    body->addWidget(m_readOnly);

    // The credential fields, the eye and the save button share this container, so that refresh()
    // hides them all with one call when the user may not configure. The note above is shown in
    // exactly that case.
    m_credentials = new QWidget(card);
    m_credentials->setObjectName(QStringLiteral("djomyCredentials"));
    auto *fields = new QVBoxLayout(m_credentials);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(8);
    fields->addWidget(DjomyWidgets::plainLabel(t("djomy_client_id"), m_credentials));
    m_clientId = new QLineEdit(m_credentials);
    m_clientId->setObjectName(QStringLiteral("djomyClientId"));
    m_clientId->setPlaceholderText(QStringLiteral("djomy-client-..."));
    DjomyWidgets::bindField(m_clientId, m_controller.clientIdField());
    // The textEdited signal comes from typing, not from setText(), so filling the field from code
    // leaves a displayed error in place.
    connect(m_clientId, &QLineEdit::textEdited, this, [this]() { m_controller.clearError(); });
    fields->addWidget(m_clientId);
    fields->addWidget(DjomyWidgets::plainLabel(t("djomy_client_secret"), m_credentials));
    auto *secretRow = new QHBoxLayout;
    m_clientSecret = new QLineEdit(m_credentials);
    m_clientSecret->setObjectName(QStringLiteral("djomyClientSecret"));
    m_clientSecret->setPlaceholderText(QStringLiteral("sk-..."));
    // Hidden from the start; later refresh() sets the echo mode from the controller's showSecret()
    // flag.
    m_clientSecret->setEchoMode(QLineEdit::Password);
    DjomyWidgets::bindField(m_clientSecret, m_controller.clientSecretField());
    connect(m_clientSecret, &QLineEdit::textEdited, this, [this]() { m_controller.clearError(); });
    m_eye = new QPushButton(m_credentials);
    m_eye->setObjectName(QStringLiteral("djomyShowSecret"));
    m_eye->setFlat(true);
    // The click only flips the controller's flag. The echo mode and the eye's icon change in
    // refresh(), which keeps the two in step.
    connect(m_eye, &QPushButton::clicked, this, [this]() { m_controller.toggleShowSecret(); });
    secretRow->addWidget(m_clientSecret, 1);
    secretRow->addWidget(m_eye);
    fields->addLayout(secretRow);
    m_save = DjomyWidgets::filledButton(QStringLiteral("check"), t("djomy_save_credentials"));
    m_save->setObjectName(QStringLiteral("djomySaveCredentials"));
    connect(m_save, &QPushButton::clicked, this, [this]() { m_controller.run(m_controller.saveCredentials()); });
    fields->addWidget(m_save);
    body->addWidget(m_credentials);

    auto *urlRow = new QHBoxLayout;
    auto *urlName = DjomyWidgets::plainLabel(t("djomy_field_base_url"), card);
    urlName->setFixedWidth(140);
    urlName->setStyleSheet(QStringLiteral("font-size:13px; color:%1;").arg(StyleSheetBuilder::css(DjomyPalette::mutedText())));
    m_baseUrl = DjomyWidgets::plainLabel(QString(), card);
    m_baseUrl->setObjectName(QStringLiteral("djomyBaseUrl"));
    m_baseUrl->setWordWrap(true);
    m_baseUrl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    urlRow->addWidget(urlName, 0, Qt::AlignTop);
    urlRow->addWidget(m_baseUrl, 1);
    body->addLayout(urlRow);

    QLabel *warning = nullptr;
    m_urlWarning = DjomyWidgets::alert(QStringLiteral("alert-triangle"), DjomyPalette::warningFill(), DjomyPalette::warningText(), &warning);
    m_urlWarning->setObjectName(QStringLiteral("djomyUrlWarning"));
    // The text is written once; refresh() only decides whether the box is visible, from the chosen
    // account's URL.
    warning->setText(t("djomy_url_misconfigured"));
    body->addWidget(m_urlWarning);

    auto *docs = new QPushButton(t("djomy_open_docs"), card);
    docs->setObjectName(QStringLiteral("djomyDocsButton"));
    docs->setFlat(true);
    AppIcons::setButtonIcon(docs, QStringLiteral("book-open"), QStringLiteral("primary"), 16);
    // The address goes to copyWithNotice() and is not opened in a browser. Nothing is captured
    // because nothing here depends on the tab.
    connect(docs, &QPushButton::clicked, this, []() {
        DjomyWidgets::copyWithNotice(DjomyProviderSettings::documentationUrl(), t("djomy_docs"), t("djomy_docs_copied"));
    });
    body->addWidget(docs, 0, Qt::AlignLeft);
    return card;
}

QWidget *DjomyConfigTab::buildWebhookCard()
{
    QVBoxLayout *body = nullptr;
    QFrame *card = DjomyWidgets::card(QStringLiteral("bell"), t("djomy_webhook_title"), &body);
    card->setObjectName(QStringLiteral("djomyWebhookCard"));
    body->addWidget(djomyMutedText(t("djomy_webhook_help"), card));
    // The changing part gets a widget and layout of its own, so refreshWebhook() can empty it
    // without removing the card's title and help text.
    auto *holder = new QWidget(card);
    m_webhookBody = new QVBoxLayout(holder);
    m_webhookBody->setContentsMargins(0, 0, 0, 0);
    m_webhookBody->setSpacing(10);
    body->addWidget(holder);
    return card;
}

QWidget *DjomyConfigTab::buildTestCard()
{
    QVBoxLayout *body = nullptr;
    QFrame *card = DjomyWidgets::card(QStringLiteral("shield"), t("djomy_test_title"), &body);
    card->setObjectName(QStringLiteral("djomyTestCard"));
    body->addWidget(djomyMutedText(t("djomy_test_help"), card));
    m_test = DjomyWidgets::filledButton(QStringLiteral("send"), t("djomy_test_btn"));
    m_test->setObjectName(QStringLiteral("djomyTestButton"));
    connect(m_test, &QPushButton::clicked, this, [this]() { m_controller.run(m_controller.testConnection()); });
    body->addWidget(m_test, 0, Qt::AlignLeft);
    QVBoxLayout *box = nullptr;
    // Only the two lines below the heading vary. The box is hidden while the controller holds no
    // test result, so the success heading cannot show before a test has produced one.
    m_testBox = DjomyWidgets::tintedBox(DjomyPalette::testFill(), DjomyPalette::testText(), &box);
    m_testBox->setObjectName(QStringLiteral("djomyTestResult"));
    auto *ok = DjomyWidgets::plainLabel(t("djomy_test_ok"), m_testBox);
    ok->setStyleSheet(QStringLiteral("font-weight:700; color:%1;").arg(StyleSheetBuilder::css(DjomyPalette::testText())));
    box->addWidget(ok);
    m_testBaseUrl = DjomyWidgets::plainLabel(QString(), m_testBox);
    m_testClientId = DjomyWidgets::plainLabel(QString(), m_testBox);
    m_testBaseUrl->setWordWrap(true);
    box->addWidget(m_testBaseUrl);
    box->addWidget(m_testClientId);
    body->addWidget(m_testBox);
    return card;
}

// Refills the list from the controller's accounts, restores the selection by id and updates
// everything that depends on the chosen account.
void DjomyConfigTab::rebuildAccounts()
{
    m_accounts->clear();
    for (const ApiExterne &record : m_controller.djomyApis()) {
        bool ok = false;
        // The id is optional text while the selection works with numbers. A missing, empty or
        // non-numeric id fails to parse and the account is left out of the list; " 42 " is trimmed
        // and read as 42.
        const qint64 id = record.id.value_or(QString()).trimmed().toLongLong(&ok);
        if (!ok)
            continue;
        // Both flags must be present and true: an unset flag counts as a missing credential, so a
        // token without a secret key is still marked as lacking credentials.
        const bool both = record.hasToken.value_or(false) && record.hasSecretKey.value_or(false);
        // The numeric id travels as the item's data. The activated handler reads it back and
        // findData() searches for it, so a choice never relies on names, which may be duplicated.
        m_accounts->addItem(record.nom + (both ? QStringLiteral(" ✓") : QStringLiteral(" (sans identifiants)")), id);
    }
    const std::optional<qint64> selected = m_controller.selectedApiId();
    // An empty combo box selects its first added item by itself, so the index is always set
    // explicitly. It becomes -1, no selection, when no account is chosen or when findData() does
    // not find the chosen id.
    m_accounts->setCurrentIndex(selected ? m_accounts->findData(*selected) : -1);
    refresh();
}

// Rebuilds the body of the webhook card, but only when one of the four values it displays has
// changed since the last build.
void DjomyConfigTab::refreshWebhook()
{
    const QString url = m_controller.webhookUrl();
    const bool local = m_controller.webhookIsLocal();
    const QString command = m_controller.webhookNgrokCommand();
    const QString sample = m_controller.webhookNgrokUrlTemplate();
    // The four values are joined into one key for comparison. The line breaks keep neighbours
    // apart: without them "ab" beside "c" would equal "a" beside "bc". A value newly displayed in
    // this card must be added here, or its changes will go unnoticed.
    const QString shown = url + QLatin1Char('\n') + (local ? QStringLiteral("1") : QStringLiteral("0")) + QLatin1Char('\n')
                          + command + QLatin1Char('\n') + sample;
    // refresh() can run often, and rebuilding each time would drop a text selection and replace
    // the buttons under the pointer. An empty body is filled whatever the key says.
    if (shown == m_webhookShown && m_webhookBody->count() > 0)
        return;
    m_webhookShown = shown;
    DjomyWidgets::clearLayout(m_webhookBody);
    // No address yet gives a waiting text, without copy buttons. The local case further down is
    // tested separately and does not depend on this branch.
    if (url.isEmpty()) {
        m_webhookBody->addWidget(djomyMutedText(t("djomy_webhook_loading"), nullptr));
    } else {
        QVBoxLayout *box = nullptr;
        QFrame *address = DjomyWidgets::tintedBox(DjomyPalette::boxFill(), DjomyPalette::boxBorder(), &box);
        auto *text = DjomyWidgets::plainLabel(url, address);
        text->setObjectName(QStringLiteral("djomyWebhookUrl"));
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setStyleSheet(QStringLiteral("font-family:monospace; font-size:13px; font-weight:600;"));
        box->addWidget(text);
        m_webhookBody->addWidget(address);
        auto *buttons = new QWidget;
        auto *flow = new FlowLayout(buttons, 8);
        auto *copy = DjomyWidgets::filledButton(QStringLiteral("download"), t("djomy_webhook_copy"));
        copy->setObjectName(QStringLiteral("djomyWebhookCopy"));
        // The address is captured by value because the local variable is gone by the time of the
        // click. A changed address rebuilds the card, so the new button carries the new value.
        connect(copy, &QPushButton::clicked, this, [url]() {
            DjomyWidgets::copyWithNotice(url, t("djomy_webhook_title"), t("djomy_webhook_copied"));
        });
        auto *copyCommand = DjomyWidgets::outlinedButton(QStringLiteral("monitor"), t("djomy_webhook_copy_ngrok"));
        copyCommand->setObjectName(QStringLiteral("djomyNgrokCopy"));
        connect(copyCommand, &QPushButton::clicked, this, [command]() {
            DjomyWidgets::copyWithNotice(command, t("djomy_webhook_title"), t("djomy_webhook_ngrok_copied"));
        });
        flow->addWidget(copy);
        flow->addWidget(copyCommand);
        m_webhookBody->addWidget(buttons);
        // The method and the header name are fixed here rather than read from the controller, so
        // they must be changed by hand if the back end's webhook changes.
        m_webhookBody->addWidget(DjomyWidgets::detailRow(t("djomy_webhook_method"), QStringLiteral("POST")));
        m_webhookBody->addWidget(DjomyWidgets::detailRow(t("djomy_webhook_header"), QStringLiteral("x-webhook-signature")));
    }
    if (local) {
        QLabel *message = nullptr;
        QFrame *warning = DjomyWidgets::alert(QStringLiteral("alert-triangle"), DjomyPalette::warningFill(),
                                              DjomyPalette::warningText(), &message);
        warning->setObjectName(QStringLiteral("djomyWebhookLocal"));
        message->setText(t("djomy_webhook_local_warning"));
        m_webhookBody->addWidget(warning);
        m_webhookBody->addWidget(djomyMutedText(t("djomy_webhook_ngrok_steps"), nullptr));
        // The command comes from the back end: shown as text, marked as such.
        auto *origin = djomyMutedText(t("djomy_server_supplied"), nullptr);
        origin->setObjectName(QStringLiteral("djomyServerSupplied"));
        m_webhookBody->addWidget(origin);
        auto *terminal = new QFrame;
        terminal->setObjectName(QStringLiteral("djomyTerminal"));
        // The background rule names this frame, so it does not spread to other frames, while the
        // QLabel rule reaches the label inside. Renaming the object without changing the selector
        // would lose the dark box's fill.
        terminal->setStyleSheet(QStringLiteral("QFrame#djomyTerminal{background:%1; border-radius:8px;}"
                                               "QLabel{color:%2; font-family:monospace; font-size:11px; background:transparent;}")
                                    .arg(StyleSheetBuilder::css(DjomyPalette::terminalFill()),
                                         StyleSheetBuilder::css(DjomyPalette::terminalText())));
        auto *lines = new QVBoxLayout(terminal);
        lines->setContentsMargins(10, 10, 10, 10);
        // With a command C and a sample address S the label reads "1. C", then "2. export
        // DJOMY_WEBHOOK_URL=S", then the translated restart step. Nothing is executed from here.
        auto *script = DjomyWidgets::plainLabel(QStringLiteral("1. ") + command + QStringLiteral("\n2. export DJOMY_WEBHOOK_URL=")
                                                    + sample + QStringLiteral("\n3. ") + t("djomy_webhook_restart_server"),
                                                terminal);
        script->setObjectName(QStringLiteral("djomyTerminalText"));
        // A long address is cut on a phone rather than widen the page.
        script->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        script->setWordWrap(true);
        script->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(script);
        m_webhookBody->addWidget(terminal);
    } else {
        m_webhookBody->addWidget(djomyMutedText(t("djomy_webhook_dashboard_hint"), nullptr));
    }
}

// Copies the controller's current state into the existing widgets. It can be called repeatedly,
// and permission, loading and busy states are all evaluated afresh each time.
void DjomyConfigTab::refresh()
{
    const bool hasAccounts = !m_controller.djomyApis().isEmpty();
    const bool allowed = m_controller.canConfigure();
    m_accounts->setVisible(hasAccounts);
    m_noAccount->setVisible(!hasAccounts);
    // Loading also blocks the button, since an empty list may then only mean that the accounts
    // have not arrived.
    m_preset->setEnabled(allowed && !m_controller.isLoading());
    // This is also true when both credentials are merely typed, so the chip can turn positive
    // before anything is saved.
    const bool valid = m_controller.hasValidCredentials();
    m_chip->setText(valid ? t("djomy_creds_ok") : t("djomy_creds_missing"));
    m_chip->setStyleSheet(valid ? djomyChipStyle(DjomyPalette::successFill(), DjomyPalette::successText())
                                : djomyChipStyle(DjomyPalette::warningFill(), DjomyPalette::warningText()));
    // The same verdict as a property of the widget, readable without depending on the translated
    // text.
    m_chip->setProperty("djomyValid", valid);
    const std::optional<ApiExterne> selected = m_controller.selectedApi();
    m_accountName->setText(selected ? selected->nom : QString());
    m_credentials->setVisible(allowed);
    m_readOnly->setVisible(!allowed);
    // A stored secret stays on the account: the field only replaces it.
    const bool stored = selected && selected->hasSecretKey.value_or(false);
    // A placeholder shows only while the field is empty, so the hint disappears as soon as a
    // replacement is typed.
    m_clientSecret->setPlaceholderText(stored ? t("djomy_secret_kept_hint") : QStringLiteral("sk-..."));
    m_clientSecret->setEchoMode(m_controller.showSecret() ? QLineEdit::Normal : QLineEdit::Password);
    AppIcons::setButtonIcon(m_eye, m_controller.showSecret() ? QStringLiteral("eye-off") : QStringLiteral("eye"),
                            QStringLiteral("textSecondary"), 18);
    DjomyWidgets::setBusy(m_save, m_controller.isSavingCredentials(), t("djomy_saving_credentials"),
                          t("djomy_save_credentials"), QStringLiteral("check"));
    m_baseUrl->setText(m_controller.selectedBaseUrl());
    // The selection is tested first because the URL can be read only from a chosen account; with
    // none, the warning stays hidden even though a default base URL is displayed.
    m_urlWarning->setVisible(selected && DjomyIntegrationController::isMisconfiguredApiUrl(selected->url));
    refreshWebhook();
    DjomyWidgets::setBusy(m_test, m_controller.isTesting(), t("djomy_testing"), t("djomy_test_btn"), QStringLiteral("send"));
    // Placed after setBusy() so that the missing permission has the last word on the button. The
    // save button needs no such line, as its whole container is hidden in that case.
    if (!allowed)
        m_test->setEnabled(false);
    const std::optional<QVariantMap> &result = m_controller.testResult();
    m_testBox->setVisible(result.has_value());
    if (result) {
        // A key absent from the map yields an empty string, so missing and empty values both end
        // up as "-". Without a result the labels keep their old text, unseen in the hidden box.
        const QString base = result->value(QStringLiteral("base_url")).toString();
        const QString client = result->value(QStringLiteral("client_id")).toString();
        m_testBaseUrl->setText(QStringLiteral("Base URL: ") + (base.isEmpty() ? QStringLiteral("-") : base));
        m_testClientId->setText(QStringLiteral("Client ID: ") + (client.isEmpty() ? QStringLiteral("-") : client));
    }
}

} // namespace app
