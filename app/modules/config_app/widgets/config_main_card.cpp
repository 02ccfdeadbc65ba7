/*
 * Builds the general settings card: school details, numbering rules, phone numbers and logo. Plain
 * fields are bound directly to the controller's texts, while phone inputs pass through a separate
 * text that holds only the national part. The controller's signals lead back to syncMode, which
 * shows the controls of the current numbering mode, and to showLogo, which redraws the preview. A
 * stored logo is loaded asynchronously, and a shared counter drops replies that a later call has
 * overtaken. The controller must outlive the card, which keeps references and pointers into it.
 */
#include "app/modules/config_app/widgets/config_main_card.h"

#include "app/core/constants/dynamic_app_colors.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_tokens.h"
#include "app/core/service_registry.h"
#include "app/widgets/phone_number_field.h"
#include "app/modules/config_app/controllers/config_app_checks.h"
#include "app/modules/config_app/controllers/config_app_controller.h"
#include "app/modules/config_app/views/config_app_form.h"
#include "app/modules/config_app/widgets/config_text_field.h"
#include "app/services/config_app/parametre_app_api_service.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/text_controller.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCoroTask>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include <memory>
#include <utility>

namespace app {

namespace {

QString configMainTr(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// The stored number as the phone input starts from: without Guinea's code.
QString configPhoneSeed(const QString &stored)
{
    // Strips the code only at the start, with or without the plus, then trims what is left: "+224
    // 620" becomes "620", and "620" stays as it is.
    QString seed = stored;
    seed.remove(QRegularExpression(QStringLiteral("^\\+?224")));
    return seed.trimmed();
}

// The logo's bytes, none when it cannot be had (the reason is the service's log).
QCoro::Task<std::optional<QByteArray>> loadConfigLogoBytes(ParametreAppApiService *service, QString reference)
{
    // The reference is taken by value, so it lives in the coroutine's frame after the caller has
    // returned. The service is a raw pointer and must stay alive until the load has finished.
    try {
        co_return co_await service->loadImage(reference);
    } catch (const std::exception &) {
        // A failure becomes an empty result, which showLogo turns into the error placeholder, so
        // the caller needs no handler of its own for these exceptions.
        co_return std::nullopt;
    }
}

// A null second widget is allowed and leaves the first one the full width. Top alignment keeps the
// two fields level when one grows, for instance by showing an error. The row has no owner until it
// is added to a column.
QBoxLayout *configRow(QWidget *first, QWidget *second)
{
    auto *row = new QBoxLayout(QBoxLayout::LeftToRight);
    row->setSpacing(16);
    row->addWidget(first, 1, Qt::AlignTop);
    if (second)
        row->addWidget(second, 1, Qt::AlignTop);
    return row;
}

} // namespace

ConfigMainCard::ConfigMainCard(ConfigAppController &controller, ConfigAppForm &form, QWidget *parent)
    : ConfigCard(QStringLiteral("config_main_card"), configMainTr("config_general"), QStringLiteral("briefcase"),
                 appColors().primary(), parent)
    , m_controller(controller)
{
    auto *fields = new QWidget(this);
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto *nom = new ConfigTextField(QStringLiteral("config_nom"), configMainTr("config_school_name"),
                                    QStringLiteral("school"), &controller.nom, true, fields);
    // The check returns a translation key when the text is missing, or nothing. The form hands
    // that result to the second lambda, which shows or clears the error on the field.
    form.add(nom, [&controller]() {
        return ConfigAppChecks::requiredError(controller.nom.text(), QStringLiteral("config_school_name_required"));
    }, [nom](const std::optional<QString> &key) { nom->showError(key); });
    auto *sigle = new ConfigTextField(QStringLiteral("config_sigle"), configMainTr("config_sigle"), QString(),
                                      &controller.sigle, false, fields);
    // Rows are collected in m_rows so that applyWidthClass can turn them all later; a row left out
    // of this list would stay horizontal on a narrow screen.
    m_rows << configRow(nom, sigle);

    // Registration numbers: the mode, then the manual help or the pattern.
    QBoxLayout *matriculeBody = nullptr;
    // The returned frame goes into a row, while matriculeBody receives the frame's inner column,
    // to which the controls below are added.
    QWidget *matricule = numberingSection(QStringLiteral("config_matricule_section"),
                                          QStringLiteral("config_matricule_section_title"),
                                          QStringLiteral("config_matricule_section_subtitle"), QStringLiteral("tag"),
                                          &matriculeBody);
    m_mode = new QComboBox(matricule);
    m_mode->setObjectName(QStringLiteral("config_matricule_mode"));
    // The width follows the minimum length of 8 characters instead of the longest translated
    // label.
    m_mode->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_mode->setMinimumContentsLength(8);
    m_mode->setToolTip(configMainTr("config_matricule_mode_label"));
    // The first string is the value stored as item data and exchanged with the controller, the
    // second is its label key. syncMode compares against "manuel" and "pattern", so these values
    // must change in both places together.
    const std::pair<const char *, const char *> modes[] = {{"defaut", "config_matricule_mode_defaut"},
                                                           {"pattern", "config_matricule_mode_pattern"},
                                                           {"aleatoire", "config_matricule_mode_aleatoire"},
                                                           {"manuel", "config_matricule_mode_manuel"}};
    for (const auto &[mode, label] : modes)
        m_mode->addItem(AppTranslations::tr(QString::fromLatin1(label)), QString::fromLatin1(mode));
    auto *modeLabel = new QLabel(configMainTr("config_matricule_mode_label"), matricule);
    modeLabel->setStyleSheet(QStringLiteral("font-weight:600;"));
    matriculeBody->addWidget(modeLabel);
    matriculeBody->addWidget(m_mode);
    m_manualHelp = new QLabel(configMainTr("config_matricule_mode_manuel_help"), matricule);
    m_manualHelp->setObjectName(QStringLiteral("config_matricule_manual_help"));
    m_manualHelp->setWordWrap(true);
    m_manualHelp->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};font-size:12px;")));
    matriculeBody->addWidget(m_manualHelp);
    m_pattern = new ConfigTextField(QStringLiteral("config_matricule_pattern"),
                                    configMainTr("config_matricule_pattern_label"), QString(),
                                    &controller.matriculePattern, false, matricule);
    // Only a hint shown while the field is empty; the controller's text stays empty until
    // something is typed.
    m_pattern->edit()->setPlaceholderText(QStringLiteral("{SIGLE}-{ANNEE}-{SEQ5}"));
    matriculeBody->addWidget(m_pattern);
    // The help is a child of the pattern field and sits in its layout, so hiding m_pattern in
    // syncMode hides the help with it.
    auto *patternHelp = new QLabel(configMainTr("config_matricule_pattern_help"), m_pattern);
    patternHelp->setWordWrap(true);
    patternHelp->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};font-size:12px;")));
    m_pattern->layout()->addWidget(patternHelp);
    // Reacts to user picks only, so the setCurrentIndex() in syncMode does not call the controller
    // again.
    connect(m_mode, &QComboBox::activated, this,
            [this](int index) { m_controller.setMatriculeMode(m_mode->itemData(index).toString()); });

    QBoxLayout *recuBody = nullptr;
    QWidget *recu = numberingSection(QStringLiteral("config_recu_section"),
                                     QStringLiteral("config_recu_numero_section_title"),
                                     QStringLiteral("config_recu_numero_section_subtitle"), QStringLiteral("notes"),
                                     &recuBody);
    auto *recuPattern = new ConfigTextField(QStringLiteral("config_recu_pattern"),
                                            configMainTr("config_recu_numero_pattern_label"), QString(),
                                            &controller.recuNumeroPattern, false, recu);
    recuPattern->edit()->setPlaceholderText(QStringLiteral("{SIGLE}-{ANNEE2}-{SEQ6}"));
    recuBody->addWidget(recuPattern);
    auto *recuHelp = new QLabel(configMainTr("config_recu_numero_pattern_help"), recuPattern);
    recuHelp->setWordWrap(true);
    recuHelp->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};font-size:12px;")));
    recuPattern->layout()->addWidget(recuHelp);
    m_rows << configRow(matricule, recu);

    // A lone phone input: the null second entry lets it take the whole row.
    m_rows << configRow(phone(QStringLiteral("config_phone"), configMainTr("config_phone"), controller.telephone,
                              true, form),
                        nullptr);
    auto *email = new ConfigTextField(QStringLiteral("config_email"), configMainTr("config_email"),
                                      QStringLiteral("mail"), &controller.email, true, fields);
    form.add(email, [&controller]() { return ConfigAppChecks::emailError(controller.email.text()); },
             [email](const std::optional<QString> &key) { email->showError(key); });
    auto *adresse = new ConfigTextField(QStringLiteral("config_address"), configMainTr("config_address"),
                                        QStringLiteral("map-pin"), &controller.adresse, true, fields);
    form.add(adresse, [&controller]() {
        return ConfigAppChecks::requiredError(controller.adresse.text(), QStringLiteral("config_address_required"));
    }, [adresse](const std::optional<QString> &key) { adresse->showError(key); });
    m_rows << configRow(email, adresse);
    m_rows << configRow(new ConfigTextField(QStringLiteral("config_devise"), configMainTr("config_devise"),
                                            QString(), &controller.devise, false, fields),
                        new ConfigTextField(QStringLiteral("config_ire"), configMainTr("config_ire"), QString(),
                                            &controller.ire, false, fields));
    m_rows << configRow(new ConfigTextField(QStringLiteral("config_dce"), configMainTr("config_dce"), QString(),
                                            &controller.dce, false, fields),
                        phone(QStringLiteral("config_phone2"), configMainTr("config_phone2"), controller.telephone2,
                              false, form));
    m_rows << configRow(phone(QStringLiteral("config_phone3"), configMainTr("config_phone3"), controller.telephone3,
                              false, form),
                        nullptr);
    // Adding the rows here gives them an owner and reparents their widgets to the fields panel,
    // including the sections and phone inputs that were created with the card as parent.
    for (QBoxLayout *row : std::as_const(m_rows))
        column->addLayout(row);

    // The logo: preview, caption, the two pick buttons.
    auto *logo = new QWidget(this);
    auto *logoColumn = new QVBoxLayout(logo);
    logoColumn->setContentsMargins(0, 0, 0, 0);
    m_preview = new QLabel(logo);
    m_preview->setObjectName(QStringLiteral("config_logo_preview"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumHeight(140);
    m_preview->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("background:{surfaceMuted};border:1px dashed {borderStrong};border-radius:{radius.lg}px;")));
    logoColumn->addWidget(m_preview);
    auto *caption = new QLabel(configMainTr("config_logo_company"), logo);
    caption->setStyleSheet(QStringLiteral("font-weight:600;"));
    logoColumn->addWidget(caption);
    m_logoButtons = new QBoxLayout(QBoxLayout::LeftToRight);
    m_gallery = new QPushButton(configMainTr("config_logo_gallery"), logo);
    m_gallery->setObjectName(QStringLiteral("config_logo_gallery"));
    AppIcons::setButtonIcon(m_gallery, QStringLiteral("image"), QStringLiteral("onPrimary"), 18);
    m_gallery->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral(
        "QPushButton{background:{primary};color:{onPrimary};border:none;border-radius:{radius.md}px;padding:8px 12px;}")));
    m_camera = new QPushButton(configMainTr("config_logo_camera"), logo);
    m_camera->setObjectName(QStringLiteral("config_logo_camera"));
    AppIcons::setButtonIcon(m_camera, QStringLiteral("camera"), QStringLiteral("primary"), 18);
    m_camera->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral(
        "QPushButton{background:transparent;color:{primary};border:1px solid {primary};"
        "border-radius:{radius.md}px;padding:8px 12px;}")));
    m_logoButtons->addWidget(m_gallery);
    m_logoButtons->addWidget(m_camera);
    logoColumn->addLayout(m_logoButtons);
    logoColumn->addStretch(1);
    // Nothing is left to do when the task ends: the preview is redrawn through logoFileChanged.
    connect(m_gallery, &QPushButton::clicked, this, [this]() { m_controller.whenDone(m_controller.pickLogo(), []() {}); });
    connect(m_camera, &QPushButton::clicked, this, [this]() { m_controller.whenDone(m_controller.takePhoto(), []() {}); });

    m_split = new QBoxLayout(QBoxLayout::LeftToRight);
    m_split->setSpacing(20);
    // The panels share the width 9 to 4. At 1320 pixels, less the spacing of 20, that gives 900
    // for the fields and 400 for the logo, if their minimum sizes allow it.
    m_split->addWidget(fields, 9, Qt::AlignTop);
    m_split->addWidget(logo, 4, Qt::AlignTop);
    body()->addLayout(m_split);

    // showLogo listens to two signals because its picture has two sources: the file picked in this
    // form and the reference in the loaded configuration.
    connect(&controller, &ConfigAppController::formChanged, this, &ConfigMainCard::syncMode);
    connect(&controller, &ConfigAppController::logoFileChanged, this, &ConfigMainCard::showLogo);
    connect(&controller, &ConfigAppController::configChanged, this, &ConfigMainCard::showLogo);
    // Draws the state the controller already has, since earlier signals were not heard. Both calls
    // need the widgets created above.
    syncMode();
    showLogo();
}

// Builds a titled frame and hands back two things: the frame as the result, for placing in a row,
// and its column through body, for adding controls under the subtitle. body must not be null.
QWidget *ConfigMainCard::numberingSection(const QString &name, const QString &titleKey, const QString &subtitleKey,
                                          const QString &icon, QBoxLayout **body)
{
    auto *box = new QFrame(this);
    box->setObjectName(name);
    // The selector uses the object name, which limits the background and border to the frame;
    // without it, the labels inside would inherit them. The name here must therefore match
    // setObjectName().
    box->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("#%1{background:{surfaceMuted};border:1px solid {border};border-radius:{radius.md}px;}").arg(name)));
    auto *column = new QVBoxLayout(box);
    auto *title = new QHBoxLayout;
    title->addWidget(AppIcons::label(icon, QStringLiteral("primary"), 18, box));
    auto *text = new QLabel(AppTranslations::tr(titleKey), box);
    text->setStyleSheet(QStringLiteral("font-weight:700;"));
    text->setWordWrap(true);
    title->addWidget(text, 1);
    column->addLayout(title);
    auto *subtitle = new QLabel(AppTranslations::tr(subtitleKey), box);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};font-size:12px;")));
    column->addWidget(subtitle);
    *body = column;
    return box;
}

// Links two texts: digits holds what the user types, text holds the full number in the controller.
// Typing goes from the first to the second, a later load goes the other way, and the shared edited
// flag decides when loads stop overwriting the input.
PhoneNumberField *ConfigMainCard::phone(const QString &name, const QString &label, TextController &text,
                                        bool required, ConfigAppForm &form)
{
    auto *digits = new TextController(this);
    digits->setText(configPhoneSeed(text.text()));
    auto *field = new PhoneNumberField(name, digits, this);
    field->setCaption(required ? label + QStringLiteral(" *") : label);
    // Guinea is the country whose code configPhoneSeed removes, so the seed and the selected
    // country must stay in agreement.
    field->setIso(QStringLiteral("GN"));
    m_phones << field;
    // Shared on the heap because the lambdas outlive this function and must see the same flag. It
    // starts false, and nothing here resets it once an edit has set it.
    auto edited = std::make_shared<bool>(false);
    // The lambdas given to the form and the controller's text may still be called after the field
    // is gone; each tests this pointer first.
    QPointer<PhoneNumberField> held(field);
    auto show = [held](const std::optional<QString> &key) {
        if (!held)
            return;
        held->errorLabel()->setText(key ? AppTranslations::tr(*key) : QString());
        held->errorLabel()->setVisible(key.has_value());
    };
    // The flag is set before the controller's text is written. That write can trigger the
    // textChanged handler below, which must already see the field as edited so that it does not
    // reseed the input while the user types.
    connect(field, &PhoneNumberField::numberChanged, this, [held, &text, edited, required, show](const QString &) {
        if (!held)
            return;
        *edited = true;
        const QString national = held->edit()->text();
        // An emptied input clears the stored text, so no country code is left standing alone as a
        // number.
        if (national.isEmpty())
            text.clear();
        else
            text.setText(held->composition());
        // The error is refreshed on each edit, without waiting for the form's own check.
        show(ConfigAppChecks::phoneError(national, required));
    });
    // A load after the screen was built seeds the input, until it is edited.
    connect(&text, &TextController::textChanged, this, [held, digits, edited](const QString &stored) {
        // Nothing is done when the input already composes to the stored number, which avoids
        // rewriting the same digits.
        if (!held || *edited || stored == held->composition())
            return;
        digits->setText(configPhoneSeed(stored));
    });
    // An untouched field reports no error, even when it is required. Once it has been edited, the
    // same check as during typing applies.
    form.add(field, [held, edited, required]() -> std::optional<QString> {
        if (!held || !*edited)
            return std::nullopt;
        return ConfigAppChecks::phoneError(held->edit()->text(), required);
    }, show);
    return field;
}

// Copies the controller's mode into the widgets. The visibility follows the mode string itself,
// not the selected row.
void ConfigMainCard::syncMode()
{
    const QString mode = m_controller.matriculeMode();
    const int at = m_mode->findData(mode);
    // A mode missing from the list gives -1 and leaves the current row alone.
    if (at >= 0 && m_mode->currentIndex() != at)
        m_mode->setCurrentIndex(at);
    // The two are never visible together, and with "defaut" or "aleatoire" both are hidden. Hiding
    // the pattern does not erase its text.
    m_manualHelp->setVisible(mode == QLatin1String("manuel"));
    m_pattern->setVisible(mode == QLatin1String("pattern"));
}

void ConfigMainCard::showPlaceholder(bool error)
{
    const QString icon = error ? QStringLiteral("alert-triangle") : QStringLiteral("image");
    const QColor color = error ? ThemeTokens::current().error : ThemeTokens::current().textMuted;
    m_preview->setPixmap(QPixmap());
    // Both values go into one arg() call, so a percent sequence inside the file path is not taken
    // for the second placeholder.
    m_preview->setText(QStringLiteral("<div align='center'><img src='%1' width='36' height='36'/><br/>%2</div>")
                           .arg(AppIcons::filePath(icon),
                                AppTranslations::tr(error ? QStringLiteral("config_logo_error")
                                                          : QStringLiteral("config_logo_add"))));
    // Records which face the preview shows; showBytes writes "image" to the same property after a
    // successful decode.
    m_preview->setProperty("logoState", error ? QStringLiteral("error") : QStringLiteral("placeholder"));
    Q_UNUSED(color);
}

// Picks the source in a fixed order: a file chosen in the form, then the stored reference, then
// the invitation to add a logo. An unsaved pick therefore hides the stored logo.
void ConfigMainCard::showLogo()
{
    // Counted on every call, even those that load nothing, so that a pick also cancels a pending
    // download. If load 4 is running and a pick raises the counter to 5, the late reply compares 4
    // with 5 and is dropped.
    const quint64 load = ++m_logoLoads;
    auto showBytes = [this](const QByteArray &bytes) {
        QPixmap pixmap;
        // Empty bytes and data that Qt cannot decode end in the same error placeholder.
        if (bytes.isEmpty() || !pixmap.loadFromData(bytes)) {
            showPlaceholder(true);
            return;
        }
        m_preview->setText(QString());
        // Fits the picture inside 180 by 130 without distorting it: 600 by 300 becomes 180 by 90,
        // and 300 by 300 becomes 130 by 130. Smaller pictures are enlarged in the same way.
        m_preview->setPixmap(pixmap.scaled(QSize(180, 130), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_preview->setProperty("logoState", QStringLiteral("image"));
    };
    if (const std::optional<PickedFile> &picked = m_controller.logoFile()) {
        showBytes(picked->bytes);
        return;
    }
    const std::optional<ParametreApp> &config = m_controller.config();
    // No configuration, no address and an address made of spaces all give an empty reference,
    // which counts as having no logo and not as an error.
    const QString reference = config ? config->logoUrl.value_or(QString()).trimmed() : QString();
    // When the service is not registered the neutral placeholder is shown, as for a missing logo.
    ParametreAppApiService *service = ServiceRegistry::instance().findOrNull<ParametreAppApiService>();
    if (reference.isEmpty() || !service) {
        showPlaceholder(false);
        return;
    }
    // This text stands in the preview until the reply arrives or a later call replaces it.
    m_preview->setPixmap(QPixmap());
    m_preview->setText(AppTranslations::tr(QStringLiteral("config_logo_loading")));
    QPointer<ConfigMainCard> self(this);
    // The card is the context of the callback. showBytes holds a plain this, so it may run only
    // after the test of self.
    QCoro::connect(loadConfigLogoBytes(service, reference), this,
                   [self, load, showBytes](std::optional<QByteArray> bytes) {
                       // Only the newest logo asked for is shown.
                       if (!self || load != self->m_logoLoads)
                           return;
                       // A failed load arrives as nullopt and becomes empty bytes, which showBytes
                       // shows as an error.
                       showBytes(bytes.value_or(QByteArray()));
                   });
}

// Stacks everything for the narrow class and sets it side by side otherwise, by turning the
// existing layouts; no widget is rebuilt, so typed text and errors stay.
void ConfigMainCard::applyWidthClass(ConfigScreenMetrics::WidthClass widthClass)
{
    ConfigCard::applyWidthClass(widthClass);
    const bool narrow = widthClass == ConfigScreenMetrics::WidthClass::Narrow;
    const QBoxLayout::Direction direction = narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    for (QBoxLayout *row : std::as_const(m_rows))
        row->setDirection(direction);
    // When turned, the logo panel goes below the fields, since a layout keeps its insertion order.
    m_split->setDirection(direction);
    m_logoButtons->setDirection(direction);
    m_preview->setMinimumHeight(narrow ? 140 : 180);
}

} // namespace app
