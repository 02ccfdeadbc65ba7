/*
 * Shows one student's data in an editable form, checks it, sends it with an optional new photo to
 * the students service and hands the updated student back. The constructor builds the sections
 * through small helpers that also record inputs and error lines by name, and validation and
 * reading later go through those same names. A save passes validation, the permission check and
 * the id check before the coroutine that calls the service. The widget does not close itself: it
 * emits closeRequested, which open() passes on to the overlay. Since the widget can be destroyed
 * during a wait, each coroutine that uses it afterwards checks a QPointer first.
 */
#include "app/modules/eleves/dialogs/eleve_edit_dossier_modal.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_tokens.h"
#include "app/core/service_registry.h"
#include "app/modules/eleves/controllers/eleve_api_controller.h"
#include "app/services/config_app/logo_background_remover.h"
#include "app/services/eleves/eleve_api_service.h"
#include "app/services/permissions/permission_service.h"
#include "app/shell/kit/ui_port.h"
#include "app/shell/kit/widget_ui_port.h"
#include "app/shell/kit/write_notices.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/auth_cached_eleve_photo.h"
#include "app/widgets/date_picker_field.h"
#include "app/widgets/person_photos.h"
#include "app/widgets/window_overlay.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDebug>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>

#include <exception>
#include <stdexcept>

namespace app {

namespace {

QString dossierText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

const QString kDossierModifierKey = QStringLiteral("modifier_eleve");

// The field look: marked (missing) or plain.
QString dossierFieldStyle(bool marked)
{
    // Outer braces belong to the style sheet, while inner names such as {border} or {radius.md}
    // are theme tokens filled in by themed().
    return StyleSheetBuilder::themed(
        marked ? QStringLiteral("QLineEdit,QComboBox{border:1px solid {warningBorder};background:{warningContainer};"
                                "border-radius:{radius.md};padding:6px;}QLineEdit:focus{border:2px solid {primary};}")
               : QStringLiteral("QLineEdit,QComboBox{border:1px solid {border};background:{card};"
                                "border-radius:{radius.md};padding:6px;}QLineEdit:focus{border:2px solid {primary};}"));
}

// Capitals, or a capital at the start of each word, as the user types.
enum class DossierCase { None, Upper, Words };

// Words raises first letters and leaves the others as typed: "jean-paul DIOP" gives "Jean-Paul
// DIOP". An apostrophe does not start a word, so "n'diaye" gives "N'diaye".
QString dossierCased(const QString &text, DossierCase mode)
{
    if (mode == DossierCase::Upper)
        return text.toUpper();
    if (mode != DossierCase::Words)
        return text;
    QString out = text;
    bool start = true;
    for (QChar &c : out) {
        if (start && c.isLetter())
            c = c.toUpper();
        // Set after each character for the next one, so only a letter directly after a space or
        // hyphen, or at the very start, is raised; "2b" stays "2b".
        start = c.isSpace() || c == QLatin1Char('-');
    }
    return out;
}

// Listens to textEdited, which fires for the user's edits but not for setText(). The rewrite below
// therefore does not call itself again, and the values loaded at opening keep their stored case
// until the field is edited.
void dossierFollowCase(QLineEdit *field, DossierCase mode)
{
    if (mode == DossierCase::None)
        return;
    QObject::connect(field, &QLineEdit::textEdited, field, [field, mode](const QString &text) {
        const QString cased = dossierCased(text, mode);
        // Leaving early matters: setText() clears the undo history, so it runs only when the case
        // really changes.
        if (cased == text)
            return;
        // setText() moves the cursor to the end; without putting it back, a letter typed in the
        // middle of a name would throw the user to the end of the field.
        const int cursor = field->cursorPosition();
        field->setText(cased);
        field->setCursorPosition(cursor);
    });
}

} // namespace

// What is missing is worked out once, from the student as opened, so marks and the banner's count
// do not change while the user types. It is set with m_completionMode before the body runs,
// because the builders called there already ask isMissing().
EleveEditDossierModal::EleveEditDossierModal(const Eleve &eleve, bool completionMode, OnUpdated onUpdated,
                                             EleveApiService *service, QWidget *parent)
    : QWidget(parent)
    , m_eleve(eleve)
    , m_completionMode(completionMode)
    , m_onUpdated(std::move(onUpdated))
    , m_service(service)
    , m_missing(EleveDossierRules::missingAtOpening(eleve))
{
    setObjectName(QStringLiteral("eleve_edit_dossier_modal"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->addWidget(buildHeader());
    m_banner = buildBanner();
    column->addWidget(m_banner);
    m_banner->setVisible(bannerShown());

    // Photo.
    column->addWidget(buildSection("eleve_edit_dossier_section_photo", QStringLiteral("camera"), buildPhotoBlock()));

    // Personal.
    const auto pick = [](const std::optional<QString> &value) { return value.value_or(QString()); };
    auto *personal = new QWidget(this);
    auto *personalColumn = new QVBoxLayout(personal);
    personalColumn->setContentsMargins(0, 0, 0, 0);
    m_gender = new QComboBox(personal);
    m_gender->setObjectName(QStringLiteral("eleve_dossier_genre"));
    // The blank first row stands for "no choice": validate() refuses it and edit() leaves the
    // gender unset for it.
    m_gender->addItem(QString());
    m_gender->addItem(QStringLiteral("Masculin"));
    m_gender->addItem(QStringLiteral("Féminin"));
    // A stored gender that maps to no choice leaves the blank row selected, so the user has to
    // pick one before saving.
    if (const auto gender = EleveDossierRules::genderChoiceOf(eleve.genre))
        m_gender->setCurrentText(*gender);
    m_gender->setStyleSheet(dossierFieldStyle(false));
    m_birthDate = new DatePickerField(dossierText("eleve_edit_dossier_pick_date"), personal);
    m_birthDate->setObjectName(QStringLiteral("eleve_dossier_date_naissance"));
    m_birthDate->setRange(QDate(1970, 1, 1), QDate::currentDate());
    if (const auto date = EleveDossierRules::parseBirthDate(eleve.dateNaissance))
        m_birthDate->setDate(*date);
    // The two names pass no missing key and so are not marked at opening; they pass an error name
    // because validate() requires them.
    personalColumn->addLayout(pairRow(
        labelled("inscription_student_firstname", textField(QStringLiteral("prenom"), pick(eleve.prenom)), {},
                 QStringLiteral("prenom")),
        labelled("inscription_student_lastname", textField(QStringLiteral("nom"), pick(eleve.nom)), {},
                 QStringLiteral("nom"))));
    personalColumn->addLayout(
        pairRow(labelled("inscription_student_gender", m_gender, {}, QStringLiteral("genre")),
                labelled("eleve_detail_birthdate", m_birthDate, QStringLiteral("date_naissance"))));
    personalColumn->addWidget(labelled("eleve_detail_birthplace",
                                       textField(QStringLiteral("lieu_naissance"), pick(eleve.lieuNaissance)),
                                       QStringLiteral("lieu_naissance")));
    column->addWidget(buildSection("eleve_edit_dossier_section_personal", QStringLiteral("user"), personal));

    // Family.
    QString pere = pick(eleve.pere).trimmed();
    // A blank father's name is prefilled from the parent's first name. From then on it is an
    // ordinary field value, so a save sends it as the father even if the user never touched it.
    if (pere.isEmpty())
        pere = eleve.parentFirstName().value_or(QString());
    auto *family = new QWidget(this);
    auto *familyColumn = new QVBoxLayout(family);
    familyColumn->setContentsMargins(0, 0, 0, 0);
    familyColumn->addLayout(pairRow(
        labelled("eleve_edit_dossier_pere", textField(QStringLiteral("pere"), pere), QStringLiteral("pere")),
        labelled("eleve_edit_dossier_mere", textField(QStringLiteral("mere"), pick(eleve.mere)), QStringLiteral("mere"))));
    column->addWidget(buildSection("eleve_edit_dossier_section_family", QStringLiteral("users"), family));

    // Contact.
    QString contact = pick(eleve.telephone2);
    // The same kind of fallback for the contact number: a stored value of spaces only counts as
    // empty and is replaced by the parent's phone, which a save then sends as telephone2.
    if (contact.trimmed().isEmpty())
        contact = eleve.parentPhone().value_or(QString());
    auto *contacts = new QWidget(this);
    auto *contactColumn = new QVBoxLayout(contacts);
    contactColumn->setContentsMargins(0, 0, 0, 0);
    auto *help = new QLabel(dossierText("eleve_edit_dossier_contact_help"), contacts);
    help->setObjectName(QStringLiteral("eleve_dossier_contact_help"));
    help->setWordWrap(true);
    help->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};font-size:12px;")));
    contactColumn->addWidget(help);
    // Two names meet on this field: `contact_telephone` is the key in the set of missing items,
    // `telephone2` the name of the input and its error line. Mixing them up would lose the mark or
    // the message.
    contactColumn->addWidget(labelled("eleve_detail_phone_contact", textField(QStringLiteral("telephone2"), contact),
                                      QStringLiteral("contact_telephone"), QStringLiteral("telephone2")));
    contactColumn->addLayout(
        pairRow(labelled("eleve_detail_phone", textField(QStringLiteral("telephone"), pick(eleve.telephone)), {}),
                labelled("eleve_detail_email", textField(QStringLiteral("email"), pick(eleve.email)), {})));
    contactColumn->addWidget(
        labelled("eleve_detail_address", textField(QStringLiteral("adresse"), pick(eleve.adresse)), {}));
    column->addWidget(buildSection("eleve_edit_dossier_section_contact", QStringLiteral("phone"), contacts));

    // These lookups dereference the result directly, so they must stay after the textField() calls
    // that register the names. The hints guide on-screen keyboards and do not validate; the
    // contact number is checked in validate().
    m_fields.value(QStringLiteral("telephone"))->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_fields.value(QStringLiteral("telephone2"))->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_fields.value(QStringLiteral("email"))->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    dossierFollowCase(m_fields.value(QStringLiteral("nom")), DossierCase::Upper);
    dossierFollowCase(m_fields.value(QStringLiteral("prenom")), DossierCase::Upper);
    dossierFollowCase(m_fields.value(QStringLiteral("pere")), DossierCase::Words);
    dossierFollowCase(m_fields.value(QStringLiteral("mere")), DossierCase::Words);

    column->addStretch(1);

    // Footer: the save button twice as wide as cancel.
    auto *footer = new QHBoxLayout;
    m_cancel = new QPushButton(dossierText("common_cancel"), this);
    m_cancel->setObjectName(QStringLiteral("eleve_dossier_cancel"));
    m_cancel->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{border:1px solid {primary};color:{primary};border-radius:{radius.md};padding:8px;}")));
    footer->addWidget(m_cancel, 1);
    m_saveButton = new QPushButton(dossierText("eleve_edit_dossier_save"), this);
    m_saveButton->setObjectName(QStringLiteral("eleve_dossier_save"));
    m_saveButton->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:{primary};color:{onPrimary};border-radius:{radius.md};padding:8px;}"
                       "QPushButton:disabled{background:{textDisabled};}")));
    footer->addWidget(m_saveButton, 2);
    column->addLayout(footer);

    // An invalid QVariant means that nothing was saved. The m_saving test keeps the form open
    // while a request is under way.
    connect(m_cancel, &QPushButton::clicked, this, [this]() {
        if (!m_saving)
            Q_EMIT closeRequested(QVariant());
    });
    // m_close is created by buildHeader(), so this connection has to come after it.
    connect(m_close, &QPushButton::clicked, this, [this]() {
        if (!m_saving)
            Q_EMIT closeRequested(QVariant());
    });
    connect(m_saveButton, &QPushButton::clicked, this, &EleveEditDossierModal::save);
    // Line edits get this behaviour in labelled(), the combo box does not. Connecting here, after
    // the initial selection and after labelled() created the `genre` error line, means the lookup
    // cannot yield null.
    connect(m_gender, &QComboBox::currentIndexChanged, this,
            [this]() { m_errors.value(QStringLiteral("genre"))->hide(); });
    // Sets a first direction from the current width; resizeEvent() corrects it once the dialog has
    // its real size.
    applyPairs();
}

// Outside completion mode nothing counts as missing, even when m_missing holds keys. This one test
// drives the marks on fields and photo and the stricter contact check.
bool EleveEditDossierModal::isMissing(const QString &key) const
{
    return m_completionMode && m_missing.contains(key);
}

QString EleveEditDossierModal::title() const
{
    return dossierText(m_completionMode ? "eleve_edit_dossier_title" : "eleve_detail_modifier");
}

bool EleveEditDossierModal::bannerShown() const
{
    return m_completionMode && !m_missing.isEmpty();
}

// Also creates m_title and m_close; the constructor connects the latter once the whole form
// exists.
QWidget *EleveEditDossierModal::buildHeader()
{
    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("eleve_dossier_header"));
    // The background is tied to the object name because QLabel derives from QFrame: a plain QFrame
    // rule would paint the band's gradient and corners on each label inside it too.
    band->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QFrame#eleve_dossier_header{background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 {primary},"
                       "stop:1 {primaryMuted});border-radius:{radius.md};}QLabel{color:{onPrimary};}")));
    auto *row = new QHBoxLayout(band);
    row->addWidget(AppIcons::label(QStringLiteral("folder"), QStringLiteral("onPrimary"), 24, band));
    auto *titles = new QVBoxLayout;
    m_title = new QLabel(title(), band);
    m_title->setObjectName(QStringLiteral("eleve_dossier_title"));
    m_title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;"));
    titles->addWidget(m_title);
    auto *name = new QLabel(m_eleve.displayName(), band);
    name->setObjectName(QStringLiteral("eleve_dossier_name"));
    titles->addWidget(name);
    row->addLayout(titles, 1);
    m_close = new QPushButton(band);
    m_close->setObjectName(QStringLiteral("eleve_dossier_close"));
    m_close->setFlat(true);
    AppIcons::setButtonIcon(m_close, QStringLiteral("close"), QStringLiteral("onPrimary"), 20);
    row->addWidget(m_close, 0, Qt::AlignTop);
    return band;
}

QWidget *EleveEditDossierModal::buildBanner()
{
    auto *banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("eleve_dossier_banner"));
    banner->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QFrame#eleve_dossier_banner{background:{warningContainer};border:1px solid {warningBorder};"
                       "border-radius:{radius.md};}QLabel{color:{warning};}")));
    auto *row = new QHBoxLayout(banner);
    row->addWidget(AppIcons::label(QStringLiteral("alert-triangle"), QStringLiteral("warning"), 20, banner));
    // The count is that of the keys missing at opening, so three of them show 3 until the dialog
    // closes, whatever has been filled in since.
    auto *text = new QLabel(AppTranslations::trParams(QStringLiteral("eleve_edit_dossier_hint"),
                                                      {{QStringLiteral("count"), QString::number(m_missing.size())}}),
                            banner);
    text->setObjectName(QStringLiteral("eleve_dossier_banner_text"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return banner;
}

// Takes over `body`, which is given the section as its parent and is destroyed with it.
QWidget *EleveEditDossierModal::buildSection(const char *titleKey, const QString &icon, QWidget *body)
{
    auto *section = new QWidget(this);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QFrame(section);
    bar->setObjectName(QStringLiteral("eleve_dossier_section_bar"));
    bar->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QFrame#eleve_dossier_section_bar{background:{primaryContainer};border-radius:{radius.sm};}"
                       "QLabel{color:{primary};font-weight:bold;}")));
    // Maximum keeps the title bar at its natural height, so spare room goes to the stretch above
    // the footer instead.
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *row = new QHBoxLayout(bar);
    row->addWidget(AppIcons::label(icon, QStringLiteral("primary"), 18, bar));
    row->addWidget(new QLabel(dossierText(titleKey), bar), 1);
    column->addWidget(bar);
    body->setParent(section);
    column->addWidget(body);
    return section;
}

// Prepares two widgets for the same spot: m_thumbnail for a new pick or the plain icon, and
// m_storedPhoto for the picture the back end holds. The second exists only when an address could
// be built for it; refreshPhoto() decides which one shows.
QWidget *EleveEditDossierModal::buildPhotoBlock()
{
    const bool marked = isMissing(QStringLiteral("photo"));
    auto *block = new QFrame(this);
    block->setObjectName(QStringLiteral("eleve_dossier_photo_block"));
    block->setStyleSheet(StyleSheetBuilder::themed(
        marked ? QStringLiteral("QFrame#eleve_dossier_photo_block{border:1px solid {warningBorder};"
                                "background:{warningContainer};border-radius:{radius.md};}")
               : QStringLiteral("QFrame#eleve_dossier_photo_block{border:1px solid {border};background:{card};"
                                "border-radius:{radius.md};}")));
    auto *row = new QHBoxLayout(block);
    m_thumbnail = new QLabel(block);
    m_thumbnail->setObjectName(QStringLiteral("eleve_dossier_thumbnail"));
    m_thumbnail->setFixedSize(80, 80);
    m_thumbnail->setAlignment(Qt::AlignCenter);
    m_thumbnail->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("background:{surfaceMuted};border-radius:{radius.md};")));
    row->addWidget(m_thumbnail);
    // The stored photo through the authenticated address, only for a
    // student the back end knows.
    if (EleveDossierRules::serverIdOf(m_eleve) && m_eleve.photo && !m_eleve.photo->trimmed().isEmpty()) {
        if (const auto url = PersonPhotos::authenticatedElevePhotoImageUrl(*m_eleve.id, *m_eleve.photo)) {
            // One factory serves both callbacks; the second receives two strings and ignores them.
            // Capturing `block` holds because the photo widget is its child and goes with it.
            const auto personIcon = [block]() -> QWidget * {
                return AppIcons::label(QStringLiteral("user"), QStringLiteral("textMuted"), 40, block);
            };
            m_storedPhoto = new AuthCachedElevePhoto(
                *url, QSize(80, 80), personIcon, [personIcon](const QString &, const QString &) { return personIcon(); },
                QStringLiteral("eleve_%1").arg(*m_eleve.id), block);
            m_storedPhoto->setObjectName(QStringLiteral("eleve_dossier_stored_photo"));
            row->addWidget(m_storedPhoto);
        }
    }
    auto *right = new QVBoxLayout;
    m_photoCaption = new QLabel(block);
    m_photoCaption->setObjectName(QStringLiteral("eleve_dossier_photo_caption"));
    m_photoCaption->setWordWrap(true);
    m_photoCaption->setStyleSheet(StyleSheetBuilder::themed(
        marked ? QStringLiteral("color:{warning};") : QStringLiteral("color:{textSecondary};")));
    right->addWidget(m_photoCaption);
    auto *gallery = new QPushButton(dossierText("eleve_edit_dossier_gallery"), block);
    gallery->setObjectName(QStringLiteral("eleve_dossier_gallery"));
    AppIcons::setButtonIcon(gallery, QStringLiteral("image"), QStringLiteral("primary"), 18);
    right->addWidget(gallery, 0, Qt::AlignLeft);
    row->addLayout(right, 1);
    // The returned task is dropped on purpose: a QCoro task starts at once and goes on running
    // without its handle.
    connect(gallery, &QPushButton::clicked, this, [this]() { pickPhoto(); });
    // Must stay last, since it uses the thumbnail, the stored photo and the caption made above.
    refreshPhoto();
    return block;
}

// An empty m_photoPath means that no new photo was picked. When a stored photo exists, exactly one
// of the two widgets is visible; otherwise the thumbnail always is and shows the icon or the pick.
void EleveEditDossierModal::refreshPhoto()
{
    const bool picked = !m_photoPath.isEmpty();
    if (picked) {
        const QPixmap pixmap(m_photoPath);
        // Expanding fills the square and lets the longer side overflow: a 400 by 200 picture
        // becomes 160 by 80, and the centred 80 by 80 label shows its middle part.
        m_thumbnail->setPixmap(pixmap.scaled(80, 80, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    } else {
        m_thumbnail->setPixmap(AppIcons::pixmap(QStringLiteral("user"), ThemeTokens::current().textMuted, 40));
    }
    if (m_storedPhoto) {
        m_storedPhoto->setVisible(!picked);
        m_thumbnail->setVisible(picked);
    }
    // The `||` binds before the `?`, so either kind of photo selects the first caption. A stored
    // photo counts as soon as its widget exists, whether or not the picture has loaded.
    m_photoCaption->setText(dossierText(picked || m_storedPhoto ? "eleve_edit_dossier_photo" : "eleve_edit_dossier_no_photo"));
}

// Registers the input in m_fields under `name`. The constructor, validate() and edit() look it up
// by the same string and dereference it unchecked, so a renamed field must be renamed there too.
QLineEdit *EleveEditDossierModal::textField(const QString &name, const QString &value)
{
    auto *field = new QLineEdit(value, this);
    field->setObjectName(QStringLiteral("eleve_dossier_") + name);
    m_fields.insert(name, field);
    return field;
}

// Wraps an input with its label and, if asked, an error line. `missingKey` decides whether it is
// marked, `errorName` whether it can show an error; each may be empty, and the two may differ.
QWidget *EleveEditDossierModal::labelled(const char *labelKey, QWidget *input, const QString &missingKey,
                                         const QString &errorName)
{
    const bool marked = !missingKey.isEmpty() && isMissing(missingKey);
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *label = new QLabel(box);
    label->setObjectName(QStringLiteral("eleve_dossier_label_") + (missingKey.isEmpty() ? errorName : missingKey));
    label->setTextFormat(Qt::RichText);
    // The label is rich text so that the red star can be appended as markup; the translated text
    // is escaped first, or a `<` or `&` in it would be read as markup.
    QString text = dossierText(labelKey).toHtmlEscaped();
    if (marked)
        text += QStringLiteral("<span style=\"color:%1\"> *</span>").arg(ThemeTokens::current().error.name());
    label->setText(text);
    label->setProperty("marked", marked);
    column->addWidget(label);
    input->setParent(box);
    // The style rules name only these two classes, so another kind of input keeps its own look and
    // carries just the property set below.
    if (qobject_cast<QLineEdit *>(input) || qobject_cast<QComboBox *>(input))
        input->setStyleSheet(dossierFieldStyle(marked));
    input->setProperty("marked", marked);
    column->addWidget(input);
    if (!errorName.isEmpty()) {
        auto *error = new QLabel(box);
        error->setObjectName(QStringLiteral("eleve_dossier_error_") + errorName);
        error->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{error};font-size:12px;")));
        error->hide();
        column->addWidget(error);
        m_errors.insert(errorName, error);
        // textChanged also fires for setText(), so any change of content removes the old message;
        // validate() brings it back at the next save if the value is still wrong.
        if (auto *line = qobject_cast<QLineEdit *>(input))
            connect(line, &QLineEdit::textChanged, error, &QLabel::hide);
    }
    return box;
}

// The row has no parent yet: the caller must add it to a layout, which then owns it. m_pairs keeps
// plain pointers, so a row must not be deleted before the form.
QBoxLayout *EleveEditDossierModal::pairRow(QWidget *first, QWidget *second)
{
    auto *row = new QBoxLayout(QBoxLayout::LeftToRight);
    row->addWidget(first, 1);
    row->addWidget(second, 1);
    m_pairs << row;
    return row;
}

void EleveEditDossierModal::applyPairs()
{
    // One decision from the whole form's width serves every pair, so the rows switch between side
    // by side and stacked together.
    const auto direction =
        ResponsiveLayout::pairsDialogFields(width()) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    for (QBoxLayout *row : std::as_const(m_pairs))
        if (row->direction() != direction)
            row->setDirection(direction);
}

void EleveEditDossierModal::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyPairs();
}

QString EleveEditDossierModal::fieldError(const QString &name) const
{
    // isHidden() tells whether the label itself was hidden, whereas isVisible() would also be
    // false while the dialog is not on screen. An unknown name yields a null pointer and so an
    // empty string.
    const QLabel *error = m_errors.value(name);
    return error && !error->isHidden() ? error->text() : QString();
}

// Gathers the messages first and then shows them together, so the user sees all faults in one go.
// A message counts towards the result even if no error line bears its name, so each name used here
// needs one from labelled(), or the save would be refused without a word.
bool EleveEditDossierModal::validate()
{
    QHash<QString, QString> messages;
    for (const char *required : {"nom", "prenom"})
        if (m_fields.value(QLatin1String(required))->text().trimmed().isEmpty())
            messages.insert(QLatin1String(required), dossierText("common_required"));
    if (m_gender->currentText().isEmpty())
        messages.insert(QStringLiteral("genre"), dossierText("common_required"));
    // The rule returns a translation key, empty when the number is accepted. It is also told
    // whether the contact was missing at opening, which can be true only in completion mode.
    if (const QString key = EleveDossierRules::contactPhoneError(m_fields.value(QStringLiteral("telephone2"))->text(),
                                                                 isMissing(QStringLiteral("contact_telephone")));
        !key.isEmpty())
        messages.insert(QStringLiteral("telephone2"), AppTranslations::tr(key));
    // Goes over every error line, not just the faulty ones, so that messages from an earlier
    // attempt disappear.
    for (auto it = m_errors.cbegin(); it != m_errors.cend(); ++it) {
        it.value()->setText(messages.value(it.key()));
        it.value()->setVisible(messages.contains(it.key()));
    }
    return messages.isEmpty();
}

// Takes a trimmed copy of the form. Text is assigned even when empty, so a cleared field goes out
// as cleared; gender and birth date stay unset when there is no choice or no valid date.
EleveDossierRules::Edit EleveEditDossierModal::edit() const
{
    const auto text = [this](const char *name) { return m_fields.value(QLatin1String(name))->text().trimmed(); };
    EleveDossierRules::Edit e;
    e.nom = text("nom");
    e.prenom = text("prenom");
    if (!m_gender->currentText().isEmpty())
        e.genre = m_gender->currentText();
    e.pere = text("pere");
    e.mere = text("mere");
    if (m_birthDate->date().isValid())
        e.dateNaissance = m_birthDate->date();
    e.lieuNaissance = text("lieu_naissance");
    e.telephone = text("telephone");
    e.telephone2 = text("telephone2");
    e.adresse = text("adresse");
    e.email = text("email");
    return e;
}

void EleveEditDossierModal::setSaving(bool saving)
{
    // This flag is the real lock: save(), pickPhoto() and both closing handlers test it. The
    // disabled buttons only show it, and the gallery button stays enabled because pickPhoto()
    // returns by itself.
    m_saving = saving;
    m_close->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
    m_saveButton->setEnabled(!saving);
    m_saveButton->setText(dossierText(saving ? "common_loading" : "eleve_edit_dossier_save"));
}

void EleveEditDossierModal::save()
{
    // The flag comes first, so a second request during a save leaves the error lines untouched.
    if (m_saving || !validate())
        return;
    // The list checks the right before it opens the dialog; the detail
    // page may not, so the dialog does too.
    if (!PermissionService().has(kDossierModifierKey)) {
        WriteNotices::noPermission(UiPort::current());
        return;
    }
    const std::optional<qint64> id = EleveDossierRules::serverIdOf(m_eleve);
    // Without an id known to the back end there is nothing to update; the form stays open with
    // what was typed.
    if (!id) {
        UiPort::current().notify(dossierText("eleve_detail_invalid_id"), dossierText("eleve_detail_error"),
                                 WriteOutcome::Tone::Error);
        return;
    }
    // edit() is read before any wait, so the values sent are also the ones merged into the updated
    // student afterwards.
    runSave(*id, edit());
}

// The parameters are taken by value because the coroutine outlives the call in save(); references
// to its locals would dangle after the first wait.
QCoro::Task<void> EleveEditDossierModal::runSave(qint64 id, EleveDossierRules::Edit edit)
{
    QPointer<EleveEditDossierModal> self(this);
    // Runs before the first wait, still inside the click, so a second click already finds the form
    // locked.
    setSaving(true);
    QVariantMap result;
    QString thrown;
    try {
        // The service given to the constructor wins over the registered one. When there is
        // neither, the throw sends the case down the same path as a failed call.
        EleveApiService *service = m_service ? m_service.data()
                                             : ServiceRegistry::instance().findOrNull<EleveApiService>();
        if (!service)
            throw std::runtime_error("EleveApiService n'est pas enregistré");
        EleveApiService::FileUpdate update;
        update.nom = edit.nom;
        update.prenom = edit.prenom;
        update.genre = edit.genre;
        update.pere = edit.pere;
        update.mere = edit.mere;
        update.dateNaissance = edit.dateNaissance;
        update.lieuNaissance = edit.lieuNaissance;
        update.telephone = edit.telephone;
        update.telephone2 = edit.telephone2;
        update.adresse = edit.adresse;
        update.email = edit.email;
        // Empty when no new photo was picked; a stored photo is not sent again.
        update.photoPath = m_photoPath;
        result = co_await service->updateEleve(id, std::move(update));
    } catch (const std::exception &e) {
        // Only the text is kept, and the notice is left to the code below, after the check on
        // `self`. An exception with empty text leaves both `thrown` and `result` empty and so ends
        // in the last branch with the usual error.
        thrown = QString::fromUtf8(e.what());
    }
    // The form may have been destroyed during the wait; past this point members are used, so the
    // check has to come first.
    if (!self)
        co_return;
    UiPort &ui = UiPort::current();
    if (!thrown.isEmpty()) {
        ui.notify(thrown, dossierText("eleve_detail_error"), WriteOutcome::Tone::Error);
    } else if (result.value(QStringLiteral("success")).toBool()) {
        const Eleve updated = EleveDossierRules::updatedEleve(m_eleve, edit, result.value(QStringLiteral("data")));
        // The callback runs before the close, so its owner has the new student while the form
        // still exists. open() passes no callback; its caller gets the student as the dialog's
        // result.
        if (m_onUpdated)
            m_onUpdated(updated);
        const QString message = result.value(QStringLiteral("message")).toString();
        // Closing may destroy this widget, so what follows uses only locals of the coroutine until
        // `self` is checked again. Saving is not switched off here: the form stays locked while it
        // closes.
        Q_EMIT closeRequested(updated.toMap());
        ui.notify(message.isEmpty() ? dossierText("eleve_edit_dossier_success") : message,
                  dossierText("eleve_detail_success"), WriteOutcome::Tone::Success);
        if (self)
            Q_EMIT saveFinished();
        co_return;
    } else {
        const QString message = result.value(QStringLiteral("message")).toString();
        ui.notify(message.isEmpty() ? dossierText("eleve_edit_dossier_error") : message,
                  dossierText("eleve_detail_error"), WriteOutcome::Tone::Error);
    }
    // Reached only after a failure: the form opens up again with the typed values and the picked
    // photo kept, ready for another try.
    setSaving(false);
    Q_EMIT saveFinished();
}

QCoro::Task<void> EleveEditDossierModal::pickPhoto()
{
    if (m_saving)
        co_return;
    QPointer<EleveEditDossierModal> self(this);
    // Named locals live in the coroutine's frame, so they last through the wait for the file
    // dialog.
    const QString pickTitle = dossierText("eleve_edit_dossier_gallery");
    const QStringList imageFilters{QStringLiteral("Images (*.png *.jpg *.jpeg *.webp)")};
    const std::optional<QString> path = co_await UiPort::current().pickFile(pickTitle, imageFilters);
    // A cancelled choice leaves an earlier pick in place.
    if (!self || !path || path->isEmpty())
        co_return;
    const PickedFile picked = PickedFile::fromPath(*path);
    // A file that yields no bytes is refused before any processing, and the previous photo stays.
    if (picked.bytes.isEmpty()) {
        UiPort::current().notify(dossierText("eleve_detail_error_image_selection"), dossierText("eleve_detail_error"),
                                 WriteOutcome::Tone::Error);
        co_return;
    }
    const PickedFile portrait = co_await LogoBackgroundRemover::processPortraitOrOriginal(picked);
    // The processing is a second wait, so the first check no longer holds.
    if (!self)
        co_return;
    // If the processed picture has no path, the chosen file itself is used. This path feeds both
    // the preview and the next save.
    m_photoPath = portrait.path.isEmpty() ? *path : portrait.path;
    refreshPhoto();
}

// Expects a map with `eleve`, itself a map, and `completionMode`, which counts as false when
// absent. The answer is the updated student as a map, or an invalid value after a cancel.
QCoro::Task<QVariant> EleveEditDossierModal::open(QVariant arguments)
{
    const QVariantMap map = arguments.toMap();
    const Eleve eleve = Eleve::fromMap(map.value(QStringLiteral("eleve")).toMap());
    const bool completionMode = map.value(QStringLiteral("completionMode")).toBool();
    AppFormDialog::Options options;
    options.maxWidth = 600;
    // With this off, a click outside the dialog does not throw away what was typed.
    options.barrierDismissible = false;
    const std::function<QWidget *(QWidget *)> builder = [eleve, completionMode](QWidget *dialog) -> QWidget * {
        auto *content = new EleveEditDossierModal(eleve, completionMode);
        // static_cast checks nothing at run time: this relies on showAppFormDialog() passing a
        // WindowOverlay to the builder. The QPointer covers a close request that comes after the
        // overlay has gone.
        QPointer<WindowOverlay> overlay(static_cast<WindowOverlay *>(dialog));
        QObject::connect(content, &EleveEditDossierModal::closeRequested, content, [overlay](const QVariant &result) {
            if (overlay)
                overlay->closeWith(result);
        });
        return content;
    };
    const QVariant result = co_await showAppFormDialog(builder, options, nullptr);
    co_return result;
}

void EleveEditDossierModal::registerDialog()
{
    // Ties the dialog's name to open(), so callers can ask the port for it by name with a map of
    // arguments and need not know this class.
    WidgetUiPort::registerDialog(EleveApiController::kDossierDialog, &EleveEditDossierModal::open);
}

} // namespace app
