/*
 * Shows the form that adds an establishment with its administrator, or edits an existing one
 * without that block. Field values and checks live in the controller's SchoolForm; the widgets
 * built here are tied to it by field name, and the logo and the save button follow signals. The
 * constructor builds all parts before it connects those signals and draws the first state, because
 * the slots use widgets made by body() and footer(). save() validates, awaits the controller, then
 * closes the dialog and notifies, or reports the reason and leaves the dialog open.
 */
#include "app/modules/schools/views/school_form_dialog.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/schools/controllers/school_form.h"
#include "app/modules/schools/controllers/schools_controller.h"
#include "app/modules/schools/utils/school_logo_address.h"
#include "app/modules/schools/views/widgets/school_dialog_parts.h"
#include "app/modules/schools/views/widgets/school_logo_view.h"
#include "app/shell/kit/ui_port.h"
#include "app/translations/app_translations.h"
#include "app/utils/app_data_folder.h"
#include "app/utils/phone_numbers.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/window_overlay.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

QString formTr(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// Set once on the dialog and inherited by the editors and combo boxes inside it, so these need no
// sheet of their own. The brace tokens are theme names, which the constructor resolves through
// themed().
const QString kSchoolEditorSheet = QStringLiteral(
    "QLineEdit{background:{surface};border:1px solid {border};border-radius:8px;padding:7px 8px;font-size:14px;"
    "color:{textPrimary};}QLineEdit:focus{border:1.5px solid {primary};}"
    "QComboBox{background:{surface};border:1px solid {border};border-radius:8px;padding:6px 8px;}");

} // namespace

SchoolFormDialog::SizeClass SchoolFormDialog::sizeClassFor(int windowWidth)
{
    if (ResponsiveLayout::isLargeForm(windowWidth))
        return SizeClass::Large;
    return ResponsiveLayout::isAbovePhone(windowWidth) ? SizeClass::Medium : SizeClass::Small;
}

// The two larger classes have fixed widths. A small window gives 95 percent of its own, cut to a
// whole number: 375 gives 356.25 and so 356.
int SchoolFormDialog::dialogWidthFor(int windowWidth)
{
    switch (sizeClassFor(windowWidth)) {
    case SizeClass::Large:
        return 720;
    case SizeClass::Medium:
        return 560;
    case SizeClass::Small:
        // Leaves the switch for the computed width below.
        break;
    }
    return int(windowWidth * 0.95);
}

// m_editing and m_size have to be set before the parts are built, since these choose texts, fields
// and arrangement from them. The controller and its form must exist at this point: the fields bind
// to the form while they are being created.
SchoolFormDialog::SchoolFormDialog(SchoolsController &controller, bool editing, int windowWidth, QWidget *parent)
    : AppForm(parent)
    , m_controller(&controller)
    , m_editing(editing)
    , m_size(sizeClassFor(windowWidth))
{
    setObjectName(QStringLiteral("school_form_dialog"));
    setStyleSheet(StyleSheetBuilder::themed(kSchoolEditorSheet));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header());
    column->addWidget(body(), 1);
    column->addWidget(footer());
    // Connected after the parts exist, because showLogo() and showSaving() write to their widgets.
    connect(controller.form(), &SchoolForm::logoChanged, this, &SchoolFormDialog::showLogo);
    connect(&controller, &SchoolsController::savingChanged, this, &SchoolFormDialog::showSaving);
    // The signals report later changes only, so the present state is drawn once by hand. This also
    // gives the save button its first text, as footer() creates it without one.
    showLogo();
    showSaving(controller.isSaving());
}

// The icon and title tell adding from editing; the cross closes the dialog without saving.
QWidget *SchoolFormDialog::header()
{
    QWidget *band = SchoolDialogParts::headerBand(this, QStringLiteral("school_form_header"));
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(20, 14, 10, 14);
    row->addWidget(AppIcons::label(m_editing ? QStringLiteral("edit") : QStringLiteral("school"),
                                   QStringLiteral("onPrimary"), 22, band));
    auto *title = new QLabel(formTr(m_editing ? "schools_form_title_edit" : "schools_form_title_add"), band);
    title->setObjectName(QStringLiteral("school_form_title"));
    title->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("color:{onPrimary};font-weight:700;font-size:{type.title};background:transparent;")));
    row->addWidget(title, 1);
    auto *close = new QPushButton(band);
    close->setObjectName(QStringLiteral("school_form_close"));
    close->setFlat(true);
    AppIcons::setButtonIcon(close, QStringLiteral("close"), QStringLiteral("onPrimary"), 20);
    close->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;padding:6px;}"));
    connect(close, &QPushButton::clicked, this, [this]() { closeAppDialog(this); });
    row->addWidget(close);
    return band;
}

// Builds caption, editor and error label as one block and binds them to the form under the given
// name. That name is also the editor's object name and the key in m_editors and m_errors, so it
// must be one of the form's field names and appear once. The required flag adds just the star to
// the caption; it sets no check here.
QWidget *SchoolFormDialog::field(const QString &name, const char *labelKey, const QString &icon, bool required,
                                 int maxLength)
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    auto *caption = new QLabel(formTr(labelKey) + (required ? QStringLiteral(" *") : QString()), box);
    caption->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textLabel};font-size:12px;font-weight:600;")));
    auto *editor = new QLineEdit(box);
    editor->setObjectName(name);
    // The icon takes the theme's colour at the time of building, as a finished picture.
    if (!icon.isEmpty())
        editor->addAction(AppIcons::icon(icon, ThemeTokens::current().primary, 16), QLineEdit::LeadingPosition);
    // A length of zero or less leaves QLineEdit's own limit in place.
    if (maxLength > 0)
        editor->setMaxLength(maxLength);
    auto *error = new QLabel(box);
    // The suffix gives the label a name of its own beside its editor: a field "x" has its error in
    // "x_error".
    error->setObjectName(name + QStringLiteral("_error"));
    error->setWordWrap(true);
    error->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{error};font-size:{type.caption};")));
    layout->addWidget(caption);
    layout->addWidget(editor);
    layout->addWidget(error);
    m_editors.insert(name, editor);
    m_errors.insert(name, error);
    bind(m_controller->form(), name, editor, error);
    return box;
}

// Like field(), with a country list in front of the number. The editor is what gets bound, so the
// form's value is the typed number, and the country acts on it through the digit check alone.
QWidget *SchoolFormDialog::phoneField(const QString &name, const char *labelKey, bool required)
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    auto *caption = new QLabel(formTr(labelKey) + (required ? QStringLiteral(" *") : QString()), box);
    caption->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textLabel};font-size:12px;font-weight:600;")));
    auto *row = new QHBoxLayout();
    row->setSpacing(6);
    auto *country = new QComboBox(box);
    country->setObjectName(name + QStringLiteral("_country"));
    // Typing is allowed in order to search the list. NoInsert keeps typed text from becoming an
    // entry, which would have no country code as its data.
    country->setEditable(true);
    country->setInsertPolicy(QComboBox::NoInsert);
    country->lineEdit()->setPlaceholderText(QStringLiteral("Search country"));
    // Each entry shows dial code and country, such as "+224 GN", and carries the bare code "GN" as
    // its data. The lookup and the digit check below use the data, so the visible text can change
    // freely.
    for (const PhoneCountry &c : phoneCountries())
        country->addItem(QStringLiteral("+") + c.dialCode + QStringLiteral(" ") + c.iso, c.iso);
    country->setCurrentIndex(country->findData(QStringLiteral("GN")));
    country->setMaximumWidth(110);
    auto *editor = new QLineEdit(box);
    editor->setObjectName(name);
    // A hint for on-screen keyboards; it does not stop other characters from being typed or
    // pasted, so the form's checks are still needed.
    editor->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    row->addWidget(country);
    row->addWidget(editor, 1);
    auto *error = new QLabel(box);
    error->setObjectName(name + QStringLiteral("_error"));
    error->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{error};font-size:{type.caption};")));
    layout->addWidget(caption);
    layout->addLayout(row);
    layout->addWidget(error);
    m_editors.insert(name, editor);
    m_errors.insert(name, error);
    bind(m_controller->form(), name, editor, error);
    // The digit bounds follow the chosen country.
    QPointer<SchoolsController> controller = m_controller;
    // Reacts to a choice by the user, not to setCurrentIndex(), so the preset above leaves the
    // form's checks as they are. The QPointer is captured in place of the member, and the lambda
    // does nothing once the controller has gone.
    connect(country, &QComboBox::activated, this, [controller, name, required, country](int) {
        if (!controller)
            return;
        QList<FieldValidator> checks;
        // The whole list of checks is put together again for each choice. The required check has
        // to be repeated here, since the digit check is the only other one handed over.
        if (required) {
            checks << [](const QString &value, const FormValues &) -> std::optional<ValidationMessage> {
                if (value.isEmpty())
                    return ValidationMessage::fromKey(QStringLiteral("schools_form_field_required"));
                return std::nullopt;
            };
        }
        // The code of the chosen entry, not its position, selects the digit bounds.
        checks << SchoolForm::phoneDigits(country->currentData().toString());
        controller->form()->addField(name, checks);
    });
    // The field checks itself as the user types.
    connect(editor, &QLineEdit::textEdited, this, [controller, name]() {
        if (controller)
            controller->form()->validateField(name);
    });
    return box;
}

// Creates the logo view, its caption and the two buttons, all left without a state: showLogo()
// fills them in. The clicks do not touch the view either. They call the controller, and the
// picture is redrawn when the form emits logoChanged, so there is a single place that decides what
// is shown.
QWidget *SchoolFormDialog::logoColumn()
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *title = new QLabel(formTr("schools_form_label_logo"), box);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textLabel};font-weight:600;")));
    layout->addWidget(title);
    m_logo = new SchoolLogoView(m_size == SizeClass::Large ? 96 : 80, false, box);
    m_logo->setObjectName(QStringLiteral("school_form_logo"));
    layout->addWidget(m_logo, 0, Qt::AlignHCenter);
    m_logoCaption = new QLabel(box);
    m_logoCaption->setObjectName(QStringLiteral("school_form_logo_caption"));
    m_logoCaption->setAlignment(Qt::AlignCenter);
    m_logoCaption->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};font-size:11px;")));
    layout->addWidget(m_logoCaption);
    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(6);
    m_choose = new QPushButton(formTr("schools_form_button_choose"), box);
    m_choose->setObjectName(QStringLiteral("school_form_choose_logo"));
    AppIcons::setButtonIcon(m_choose, QStringLiteral("image"), QStringLiteral("onPrimary"), 14);
    m_choose->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:{primary};color:{onPrimary};border:none;border-radius:6px;"
                       "padding:5px 8px;font-size:11px;}")));
    m_deleteLogo = new QPushButton(formTr("schools_form_button_delete_logo"), box);
    m_deleteLogo->setObjectName(QStringLiteral("school_form_delete_logo"));
    AppIcons::setButtonIcon(m_deleteLogo, QStringLiteral("trash"), QStringLiteral("error"), 14);
    m_deleteLogo->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:{errorContainer};color:{error};border:none;border-radius:6px;"
                       "padding:5px 8px;font-size:11px;}")));
    buttons->addStretch(1);
    buttons->addWidget(m_choose);
    buttons->addWidget(m_deleteLogo);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
    // Picking is asynchronous and needs no follow-up here, hence the empty callback.
    connect(m_choose, &QPushButton::clicked, this, [this]() {
        if (m_controller)
            m_controller->whenDone(m_controller->pickLogoFromGallery(), []() {});
    });
    connect(m_deleteLogo, &QPushButton::clicked, this, [this]() {
        if (m_controller)
            m_controller->clearSelectedLogo();
    });
    return box;
}

// Chooses the picture in a fixed order: the picked file, the default for an empty address, a local
// path, then any other address. Each step returns, so the first that applies wins. The caption and
// the delete button are set before that, because they depend solely on whether the form has a
// logo.
void SchoolFormDialog::showLogo()
{
    if (!m_controller || !m_logo)
        return;
    const SchoolForm *form = m_controller->form();
    const bool chosen = form->hasLogo();
    m_logoCaption->setText(formTr(chosen ? "schools_form_label_logo_selected" : "schools_form_label_logo_not_selected"));
    m_deleteLogo->setVisible(chosen);
    // A file held by the form comes before the address, so a new pick is visible at once even when
    // the record already has a logo.
    if (form->logoFile()) {
        m_logo->showFile(*form->logoFile());
        return;
    }
    const QString shown = form->logoShown();
    if (shown.isEmpty()) {
        m_logo->showDefault();
        return;
    }
    // Local paths end in this branch, found or not, so they do not go on to displayAddress()
    // below.
    if (SchoolLogoAddress::isLikelyLocalFilePath(shown)) {
        // Only a file of the data folder is ever opened.
        if (const std::optional<QString> file = AppDataFolder::containedFile(shown))
            m_logo->showFile(*file);
        else
            m_logo->showDefault();
        return;
    }
    m_logo->showAddress(m_controller->logoAddress().displayAddress(shown));
}

// Builds the fields once and lets the size class decide just their place in the grid. Each call of
// field() or phoneField() also registers and binds its editor, so leaving one out removes the
// input as well as its position.
QWidget *SchoolFormDialog::body()
{
    QScrollArea *scroll = SchoolDialogParts::scrollBody(this, QStringLiteral("school_form_body"));
    auto *content = new QWidget(scroll);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    const auto sectionTitle = [content](const char *key) {
        auto *label = new QLabel(formTr(key), content);
        label->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{primary};font-weight:700;")));
        return label;
    };

    auto *columnA = new QWidget(content);
    auto *a = new QVBoxLayout(columnA);
    a->setContentsMargins(0, 0, 0, 0);
    a->addWidget(field(SchoolForm::kNom, "schools_form_label_name", QStringLiteral("school"), true));
    a->addWidget(field(SchoolForm::kEmail, "schools_form_label_email", QStringLiteral("mail"), false));
    a->addWidget(phoneField(SchoolForm::kTelephone, "schools_form_label_phone", true));
    a->addWidget(field(SchoolForm::kIre, "schools_form_label_ire", QStringLiteral("hash"), true));
    a->addWidget(field(SchoolForm::kMoisScolarite, "schools_form_label_school_months", QStringLiteral("calendar"), true));
    auto *columnB = new QWidget(content);
    auto *b = new QVBoxLayout(columnB);
    b->setContentsMargins(0, 0, 0, 0);
    // The motto is the one field here with a length limit, which the editor enforces while typing.
    b->addWidget(field(SchoolForm::kDevise, "schools_form_label_motto", QStringLiteral("message"), false, 255));
    b->addWidget(field(SchoolForm::kAdresse, "schools_form_label_address", QStringLiteral("map-pin"), true));
    b->addWidget(phoneField(SchoolForm::kTelephone2, "schools_form_label_phone2", false));
    b->addWidget(field(SchoolForm::kDce, "schools_form_label_dce", QStringLiteral("building"), true));
    b->addWidget(field(SchoolForm::kAvanceScolarite, "schools_form_label_advance_months", QStringLiteral("wallet"), true));
    // Looks up editors that field() registered above. The loop has to stay after both calls,
    // because a name not yet in the hash would give a null pointer.
    for (const QString &number : {SchoolForm::kMoisScolarite, SchoolForm::kAvanceScolarite})
        m_editors.value(number)->setInputMethodHints(Qt::ImhDigitsOnly);
    QWidget *logo = logoColumn();

    layout->addWidget(sectionTitle("schools_form_school_info"));
    auto *grid = new QGridLayout();
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    // Large puts the logo in a third column, Medium under both columns, Small on top of a single
    // column.
    switch (m_size) {
    case SizeClass::Large:
        grid->addWidget(columnA, 0, 0);
        grid->addWidget(columnB, 0, 1);
        grid->addWidget(logo, 0, 2);
        // Spare width is shared 2 to 2 to 1, so the logo gets about a fifth: of 700 pixels,
        // roughly 280, 280 and 140.
        grid->setColumnStretch(0, 2);
        grid->setColumnStretch(1, 2);
        grid->setColumnStretch(2, 1);
        break;
    case SizeClass::Medium:
        grid->addWidget(columnA, 0, 0);
        grid->addWidget(columnB, 0, 1);
        // One row high and two columns wide, which centres the logo under both columns.
        grid->addWidget(logo, 1, 0, 1, 2);
        break;
    case SizeClass::Small:
        grid->addWidget(logo, 0, 0);
        grid->addWidget(columnA, 1, 0);
        grid->addWidget(columnB, 2, 0);
        break;
    }
    layout->addLayout(grid);

    // Exists only when adding. An edit creates none of these inputs, so none of them is bound to
    // the form.
    if (!m_editing) {
        m_admin = new QWidget(content);
        m_admin->setObjectName(QStringLiteral("school_form_admin"));
        auto *admin = new QVBoxLayout(m_admin);
        admin->setContentsMargins(0, 16, 0, 0);
        admin->addWidget(sectionTitle("schools_form_admin_info"));
        auto *adminA = new QWidget(m_admin);
        auto *aa = new QVBoxLayout(adminA);
        aa->setContentsMargins(0, 0, 0, 0);
        aa->addWidget(field(SchoolForm::kAdminNom, "schools_form_label_admin_name", QStringLiteral("user"), true));
        aa->addWidget(field(SchoolForm::kAdminPrenom, "schools_form_label_admin_firstname", QStringLiteral("user"), true));
        aa->addWidget(field(SchoolForm::kAdminEmail, "schools_form_label_admin_email", QStringLiteral("mail"), true));
        aa->addWidget(phoneField(SchoolForm::kAdminTelephone, "schools_form_label_admin_phone", true));
        auto *adminB = new QWidget(m_admin);
        auto *ab = new QVBoxLayout(adminB);
        ab->setContentsMargins(0, 0, 0, 0);
        ab->addWidget(field(SchoolForm::kAdminProfession, "schools_form_label_admin_profession",
                            QStringLiteral("briefcase"), true));
        auto *genderBox = new QWidget(adminB);
        auto *gl = new QVBoxLayout(genderBox);
        gl->setContentsMargins(0, 0, 0, 0);
        gl->setSpacing(3);
        auto *genderCaption = new QLabel(formTr("schools_form_label_admin_gender") + QStringLiteral(" *"), genderBox);
        genderCaption->setStyleSheet(
            StyleSheetBuilder::themed(QStringLiteral("color:{textLabel};font-size:12px;font-weight:600;")));
        // The gender does not go through bind(): its first value is read from the form and each
        // choice is written back by hand.
        m_gender = new QComboBox(genderBox);
        m_gender->setObjectName(QStringLiteral("admin_genre"));
        // The position of the entries matters: 0 stands for homme and 1 for femme, in the preset
        // as well as in the handler below. Swapping the two lines would swap the stored values.
        m_gender->addItem(formTr("schools_form_gender_male"), QStringLiteral("homme"));
        m_gender->addItem(formTr("schools_form_gender_female"), QStringLiteral("femme"));
        m_gender->setCurrentIndex(m_controller->form()->adminGenre() == Genre::femme ? 1 : 0);
        connect(m_gender, &QComboBox::activated, this, [this](int index) {
            if (m_controller)
                m_controller->form()->setAdminGenre(index == 1 ? Genre::femme : Genre::homme);
        });
        gl->addWidget(genderCaption);
        gl->addWidget(m_gender);
        ab->addWidget(genderBox);
        ab->addWidget(field(SchoolForm::kAdminAdresse, "schools_form_label_admin_address", QStringLiteral("map-pin"), true));
        auto *adminGrid = new QGridLayout();
        adminGrid->setHorizontalSpacing(16);
        if (m_size == SizeClass::Small) {
            adminGrid->addWidget(adminA, 0, 0);
            adminGrid->addWidget(adminB, 1, 0);
        } else {
            // Aligned to the top, so the shorter column keeps its natural height and its fields
            // are not pulled apart to match the taller one.
            adminGrid->addWidget(adminA, 0, 0, Qt::AlignTop);
            adminGrid->addWidget(adminB, 0, 1, Qt::AlignTop);
        }
        admin->addLayout(adminGrid);
        layout->addWidget(m_admin);
    }
    // Takes the spare height of a tall dialog, which keeps the fields together at the top.
    layout->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

// Builds the note on required fields, the cancel button and the save button. On a small window the
// note is a short line above two buttons of equal width; otherwise a longer, wrapping text shares
// their row and takes the spare width.
QWidget *SchoolFormDialog::footer()
{
    QWidget *band = SchoolDialogParts::footerBand(this, QStringLiteral("school_form_footer"));
    const bool narrow = m_size == SizeClass::Small;
    auto *info = new QLabel(formTr(narrow ? "schools_form_required_fields" : "schools_form_required_fields_long"), band);
    info->setWordWrap(!narrow);
    info->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};font-size:12px;")));
    QPushButton *cancel =
        SchoolDialogParts::secondaryButton(formTr("common_cancel"), band, QStringLiteral("school_form_cancel"));
    connect(cancel, &QPushButton::clicked, this, [this]() { closeAppDialog(this); });
    // Created without text, since showSaving() sets the text and icon that fit the mode.
    m_save = SchoolDialogParts::primaryButton(QString(), band, QStringLiteral("school_form_save"), 16);
    // A click cannot await, so the task of save() is handed to QCoro::connect with an empty
    // callback. Messages and closing are handled in save() itself.
    connect(m_save, &QPushButton::clicked, this, [this]() {
        QCoro::connect(save(), this, []() {});
    });
    if (narrow) {
        auto *column = new QVBoxLayout(band);
        column->setContentsMargins(12, 10, 12, 12);
        column->addWidget(info);
        auto *row = new QHBoxLayout();
        row->addWidget(cancel, 1);
        row->addWidget(m_save, 1);
        column->addLayout(row);
    } else {
        auto *row = new QHBoxLayout(band);
        row->setContentsMargins(20, 10, 20, 12);
        row->addWidget(AppIcons::label(QStringLiteral("info"), QStringLiteral("textMuted"), 16, band));
        row->addWidget(info, 1);
        row->addWidget(cancel);
        row->addWidget(m_save);
    }
    return band;
}

// Sets the button's text and icon for both states, from the constructor and at every
// savingChanged. The idle look is rebuilt in full, because saving replaces the text and clears the
// icon.
void SchoolFormDialog::showSaving(bool saving)
{
    if (saving) {
        m_save->setText(formTr("schools_form_saving"));
        // An empty icon removes the one shown before.
        m_save->setIcon(QIcon());
    } else {
        m_save->setText(formTr(m_editing ? "schools_form_button_update" : "schools_form_button_add"));
        AppIcons::setButtonIcon(m_save, m_editing ? QStringLiteral("refresh") : QStringLiteral("plus"),
                                QStringLiteral("onPrimary"), 16);
    }
}

// A form that fails its checks stops here, before the controller is asked for anything.
QCoro::Task<void> SchoolFormDialog::save()
{
    if (!validate() || !m_controller)
        co_return;
    // The dialog can be closed while the save is under way. What is needed later is therefore
    // copied to locals first, and after the await no member is read: the guarded pointers tell
    // what still exists, and the mode is a plain copy.
    QPointer<SchoolFormDialog> self(this);
    QPointer<SchoolsController> controller = m_controller;
    const bool editing = m_editing;
    const bool saved = co_await controller->saveSchool();
    // The notifications and the outcome both come from the controller, so nothing can be reported
    // without it.
    if (!controller)
        co_return;
    UiPort &ui = controller->ui();
    if (saved) {
        // Closes the dialog if it is still there; the success message follows in either case, so a
        // user who closed it early still learns the result.
        if (self)
            closeAppDialog(self);
        // A write kept on the device also counts as saved, but it is announced with its own text
        // in the warning tone.
        if (controller->lastWriteKeptLocally())
            ui.notify(formTr(editing ? "schools_form_saved_locally_edit" : "schools_form_saved_locally_add"),
                      formTr("common_info"), WriteOutcome::Tone::Warning);
        else
            ui.notify(formTr(editing ? "schools_form_success_update" : "schools_form_success_add"),
                      formTr("common_success"), WriteOutcome::Tone::Success);
        co_return;
    }
    // A refusal tells its own reason; anything else the form's.
    const std::optional<WriteOutcome> &outcome = controller->lastSaveOutcome();
    const QString reason = outcome && !outcome->displayMessage().isEmpty() ? outcome->displayMessage()
                                                                            : formTr("schools_form_error_save");
    // The dialog is not closed on this path, so the entries stay and the user can correct them and
    // try again.
    ui.notify(reason, formTr("common_error"), WriteOutcome::Tone::Error);
}

// Opens the form for the state the controller holds at that moment. For an edit the controller
// must have been prepared beforehand, as the details sheet does with prepareForEdit().
QCoro::Task<void> SchoolFormDialog::open(SchoolsController &controller, bool editing, QWidget *window)
{
    QWidget *host = window ? window->window() : WindowOverlay::defaultHost();
    const int width = host ? host->width() : 1280;
    SchoolsController *target = &controller;
    AppFormDialog::Options options;
    // The same width sets the dialog's limit and, in the builder, the size class. Both are fixed
    // at opening, so resizing the window later does not rearrange the fields.
    options.maxWidth = dialogWidthFor(width);
    options.padding = QMargins();
    // The body scrolls by itself, which keeps the title and the save button in view.
    options.scrollable = false;
    // The raw pointer is captured by value and dereferenced when the builder runs, so the
    // controller must still exist then.
    std::function<QWidget *(QWidget *)> builder = [target, editing, width](QWidget *) {
        return new SchoolFormDialog(*target, editing, width);
    };
    co_await showAppFormDialog(std::move(builder), options, window);
}

} // namespace app
