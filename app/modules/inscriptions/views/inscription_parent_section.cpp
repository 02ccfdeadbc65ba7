/*
 * Edits the parent's phone, first name and last name, with the controller's text objects as the
 * stored values. The name fields are bound both ways when built; the phone field is instead
 * rebuilt when the controller's revision changes, and its edits are written back in international
 * form by onPhoneEdited(). validate() checks the stored phone and the typed names, shows a message
 * under each failing field and returns whether all passed. The controller may be null: the section
 * still builds, but nothing is stored.
 */
#include "app/modules/inscriptions/views/inscription_parent_section.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/theme_tokens.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/modules/inscriptions/views/inscription_panel_style.h"
#include "app/translations/app_translations.h"
#include "app/utils/phone_numbers.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/phone_number_field.h"
#include "app/widgets/text_controller.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace app {

namespace {

// Translation keys, not texts: checkPhone() returns them as they are and showPhoneMessage()
// translates.
const char *const kRequired = "inscription_form_field_required";
const char *const kInvalid = "inscription_form_phone_invalid";

// Spaces and punctuation are not counted: "620 00-00 00" has 9 digits.
int digitCount(const QString &text)
{
    int n = 0;
    for (const QChar c : text)
        if (c.isDigit())
            ++n;
    return n;
}

// A required field bound both ways to a controller text.
QLineEdit *requiredField(const QString &objectName, const QString &label, const QString &icon, TextController *text,
                         QLabel **error, QWidget *parent, QWidget **holder)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *box = new QWidget(parent);
    // The names of the holder, box and error label all derive from the field's own, so each can be
    // found by name.
    box->setObjectName(objectName + QStringLiteral("_holder"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = new QHBoxLayout();
    caption->setSpacing(2);
    auto *name = InscriptionPanelStyle::text(label, box);
    name->setStyleSheet(QStringLiteral("color:%1;font-size:13px;font-weight:600;").arg(InscriptionPanelStyle::css(tokens.textLabel)));
    caption->addWidget(name);
    auto *star = InscriptionPanelStyle::text(QStringLiteral("*"), box);
    star->setStyleSheet(QStringLiteral("color:%1;font-weight:700;").arg(InscriptionPanelStyle::css(tokens.error)));
    caption->addWidget(star);
    caption->addStretch(1);
    column->addLayout(caption);
    auto *frame = new QFrame(box);
    frame->setObjectName(objectName + QStringLiteral("_box"));
    // The second rule applies while the "invalid" property is true, as set by showFieldError().
    // Addressing the frame by its id keeps the border off the child labels.
    frame->setStyleSheet(QStringLiteral("#%1{background:%2;border:1px solid %3;border-radius:12px;}"
                                        "#%1[invalid=\"true\"]{border:1.5px solid %4;}"
                                        "QLineEdit{border:none;background:transparent;font-size:14px;padding:10px 2px;}")
                             .arg(frame->objectName(), InscriptionPanelStyle::css(tokens.surfaceMuted),
                                  InscriptionPanelStyle::css(tokens.borderStrong), InscriptionPanelStyle::css(tokens.error)));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    row->addWidget(InscriptionPanelStyle::icon(icon, tokens.textSecondary, 18, frame));
    // The edit has to stay a direct child of the frame, because showFieldError() reaches the frame
    // through parentWidget().
    auto *edit = new QLineEdit(frame);
    edit->setObjectName(objectName);
    edit->setAccessibleName(label);
    row->addWidget(edit, 1);
    column->addWidget(frame);
    *error = InscriptionPanelStyle::text(QString(), box, objectName + QStringLiteral("_error"));
    (*error)->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(InscriptionPanelStyle::css(tokens.error)));
    (*error)->hide();
    column->addWidget(*error);
    // Without a controller text the field works unbound and starts empty.
    if (text) {
        edit->setText(text->text());
        // textEdited fires for typing only, so a value set by the controller is not sent back to
        // it.
        QObject::connect(edit, &QLineEdit::textEdited, text, [text](const QString &typed) { text->setText(typed); });
        // The comparison in this handler matters while typing: the controller's text echoes each
        // keystroke, and setting the same text again would move the cursor to the end.
        QObject::connect(text, &TextController::textChanged, edit, [edit](const QString &value) {
            if (edit->text() != value)
                edit->setText(value);
        });
    }
    *holder = box;
    return edit;
}

// An empty message hides the label and clears the invalid mark, so one call serves both showing
// and removing an error.
void showFieldError(QLineEdit *edit, QLabel *error, const QString &message)
{
    error->setText(message);
    error->setVisible(!message.isEmpty());
    QWidget *frame = edit->parentWidget();
    frame->setProperty("invalid", !message.isEmpty());
    // Qt does not re-evaluate property selectors when a dynamic property changes; setting the
    // sheet again makes the border follow.
    frame->setStyleSheet(frame->styleSheet());
}

} // namespace

InscriptionParentSection::InscriptionParentSection(InscriptionApiController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("inscription_parent_section"));
    const ThemeTokens &tokens = ThemeTokens::current();
    const QColor accent = tokens.primary;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("parent_section_card"));
    m_card->setStyleSheet(QStringLiteral("#parent_section_card{background:%1;border:1px solid %2;border-radius:16px;}"
                                         "QLabel{background:transparent;}")
                              .arg(InscriptionPanelStyle::css(tokens.surface), InscriptionPanelStyle::css(tokens.border)));
    outer->addWidget(m_card);
    // Takes up spare height, so the card stays at the top instead of stretching.
    outer->addStretch(1);
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(0);

    auto *header = new QHBoxLayout();
    header->setSpacing(10);
    auto *iconBox = new QFrame(m_card);
    iconBox->setObjectName(QStringLiteral("parent_section_icon"));
    iconBox->setFixedSize(36, 36);
    iconBox->setStyleSheet(QStringLiteral("#parent_section_icon{background:%1;border-radius:10px;}")
                               .arg(InscriptionPanelStyle::tint(accent, 0.12)));
    auto *iconLayout = new QHBoxLayout(iconBox);
    iconLayout->setContentsMargins(8, 8, 8, 8);
    iconLayout->addWidget(InscriptionPanelStyle::icon(QStringLiteral("users"), accent, 20, iconBox));
    header->addWidget(iconBox, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout();
    titles->setSpacing(2);
    auto *title = InscriptionPanelStyle::text(t("inscription_form_parent_info"), m_card, QStringLiteral("parent_section_title"));
    title->setStyleSheet(QStringLiteral("font-size:15px;font-weight:700;color:%1;").arg(InscriptionPanelStyle::css(tokens.textPrimary)));
    title->setWordWrap(true);
    // Allows the title to shrink and wrap beside the chip rather than force a minimum card width.
    title->setMinimumWidth(1);
    titles->addWidget(title);
    auto *subtitle = InscriptionPanelStyle::text(t("inscription_multiple_parent_phone_hint"), m_card,
                                                 QStringLiteral("parent_section_subtitle"));
    subtitle->setWordWrap(true);
    subtitle->setMinimumWidth(1);
    subtitle->setStyleSheet(QStringLiteral("font-size:12px;color:%1;").arg(InscriptionPanelStyle::css(tokens.textSecondary)));
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    // The chip's text is fixed; refreshFound() only switches its visibility.
    m_found = new QLabel(m_card);
    m_found->setObjectName(QStringLiteral("parent_found_chip"));
    m_found->setTextFormat(Qt::PlainText);
    m_found->setText(t("inscription_multiple_parent_found"));
    m_found->setStyleSheet(QStringLiteral("#parent_found_chip{background:%1;color:%2;border:1px solid %3;border-radius:10px;"
                                          "padding:2px 8px;font-size:11px;font-weight:600;}")
                               .arg(InscriptionPanelStyle::css(tokens.successContainer),
                                    InscriptionPanelStyle::css(tokens.success), InscriptionPanelStyle::tint(tokens.success, 0.4)));
    header->addWidget(m_found, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addSpacing(14);

    // A fixed place for the phone field, so rebuildPhone() can replace the field without
    // disturbing the order of the card.
    m_phoneHolder = new QWidget(m_card);
    m_phoneHolder->setObjectName(QStringLiteral("parent_phone_holder"));
    auto *phoneColumn = new QVBoxLayout(m_phoneHolder);
    phoneColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_phoneHolder);
    column->addSpacing(14);

    m_names = new QWidget(m_card);
    m_names->setObjectName(QStringLiteral("parent_names"));
    m_namesLayout = new QBoxLayout(QBoxLayout::TopToBottom, m_names);
    m_namesLayout->setContentsMargins(0, 0, 0, 0);
    m_namesLayout->setSpacing(14);
    // The layout places the whole block of caption, box and message, while the members keep only
    // the edit and its error label.
    QWidget *prenomHolder = nullptr;
    QWidget *nomHolder = nullptr;
    m_prenom = requiredField(QStringLiteral("parent_prenom"), t("inscription_form_parent_firstname"), QStringLiteral("user"),
                             m_controller ? m_controller->parentPrenomController() : nullptr, &m_prenomError, m_names,
                             &prenomHolder);
    m_nom = requiredField(QStringLiteral("parent_nom"), t("inscription_form_parent_lastname"), QStringLiteral("user"),
                          m_controller ? m_controller->parentNomController() : nullptr, &m_nomError, m_names, &nomHolder);
    m_namesLayout->addWidget(prenomHolder, 1);
    m_namesLayout->addWidget(nomHolder, 1);
    column->addWidget(m_names);
    // A message under a name goes once the name is typed.
    connect(m_prenom, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Spaces alone do not clear the message, matching the trimmed test in validate().
        if (!text.trimmed().isEmpty())
            showFieldError(m_prenom, m_prenomError, QString());
    });
    connect(m_nom, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!text.trimmed().isEmpty())
            showFieldError(m_nom, m_nomError, QString());
    });

    if (m_controller) {
        // A parent being selected or dropped changes only the chip; a new phone revision replaces
        // the phone field.
        connect(m_controller, &InscriptionApiController::selectedParentIdChanged, this,
                &InscriptionParentSection::refreshFound);
        connect(m_controller, &InscriptionApiController::parentPhoneFieldRevisionChanged, this,
                &InscriptionParentSection::rebuildPhone);
    }
    // The signals report later changes only, so the present state is applied once here.
    rebuildPhone();
    refreshFound();
    arrangeNames();
}

// Turns typed text into a number with its calling code. Text without "+" or "00" and with at most
// 9 digits is taken as Guinean: "620 00 00 00" becomes "+224620000000". Longer bare numbers and
// those already marked as international go to the shared converter. Blank text gives an empty
// string.
QString InscriptionParentSection::internationalForm(const QString &phoneText)
{
    const QString text = phoneText.trimmed();
    if (text.isEmpty())
        return QString();
    const bool international = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1String("00"));
    if (!international && digitCount(text) <= 9) {
        QString digits;
        for (const QChar c : text)
            if (c.isDigit())
                digits += c;
        // Text made only of punctuation, such as "--", gives nothing rather than a lone calling
        // code.
        return digits.isEmpty() ? QString() : QStringLiteral("+224") + digits;
    }
    return toInternationalPhoneGn(text);
}

// Has three outcomes: an error key, a repaired number the caller should store, or neither when the
// text can stay as it is. It changes nothing itself; validatePhone() applies the result.
InscriptionParentSection::PhoneCheck InscriptionParentSection::checkPhone(const QString &text, bool validatingStep)
{
    const QString trimmed = text.trimmed();
    PhoneCheck check;
    if (isPhoneEffectivelyEmpty(trimmed)) {
        check.errorKey = QString::fromLatin1(kRequired);
        return check;
    }
    // The same test as in internationalForm(), so both agree on which texts carry a calling code.
    const bool international = trimmed.startsWith(QLatin1Char('+')) || trimmed.startsWith(QLatin1String("00"));
    // Only a number written with its calling code counts as international:
    // bare digits are a Guinean number first.
    if (international && isValidInternationalPhone(trimmed))
        return check;
    const QString repaired = internationalForm(trimmed);
    if (isValidInternationalPhone(repaired)) {
        // Filled in only when the form differs, so a number that is already right is not written
        // again.
        if (repaired != trimmed)
            check.repaired = repaired;
        return check;
    }
    // Outside step validation an unfinished number gets no error key and so passes; an empty one
    // is reported either way.
    if (validatingStep)
        check.errorKey = QString::fromLatin1(kInvalid);
    return check;
}

// Names a phone field by revision and country. Revision 3 with no text gives "phone_parent_3_GN";
// GN also stands in when no country can be read from the number.
QString InscriptionParentSection::phoneIdentity(int revision, const QString &phoneText)
{
    const QString trimmed = phoneText.trimmed();
    const QString country = trimmed.isEmpty() ? QStringLiteral("GN") : countryIsoFromPhone(internationalForm(trimmed));
    return QStringLiteral("phone_parent_%1_%2").arg(revision).arg(country.isEmpty() ? QStringLiteral("GN") : country);
}

void InscriptionParentSection::rebuildPhone()
{
    const QString text = m_controller && m_controller->parentTelephoneController()
                             ? m_controller->parentTelephoneController()->text().trimmed()
                             : QString();
    const int revision = m_controller ? int(m_controller->parentPhoneFieldRevision()) : 0;
    const QString identity = phoneIdentity(revision, text);
    // With the same revision and country the present field is kept, along with its focus and
    // cursor. A changed text alone therefore does not refill it.
    if (m_phone && identity == m_phoneIdentity)
        return;
    m_phoneIdentity = identity;
    const QString international = internationalForm(text);
    // Splits on "_" counting from 0: in "phone_parent_3_GN" part 3 is "GN". Adding an underscore
    // to the identity's earlier parts would break this.
    const QString country = identity.section(QLatin1Char('_'), 3);
    // The field holds the national digits only, since onPhoneEdited() puts the dial code in front
    // again.
    const QString digits = text.isEmpty() ? QString() : nationalDigitsFromInternational(international);
    // Read before the old field goes, so an error on display survives the rebuild.
    const QString message = m_phone ? m_phone->errorText() : QString();
    if (m_phone) {
        m_phone->hide();
        // Deletion waits for the event loop, because a rebuild can be reached from a signal of
        // this very field; hiding it first keeps two fields from showing meanwhile.
        m_phone->deleteLater();
    }
    // The inner input carries the identity, the wrapping field "phone_…".
    m_phone = new PhoneNumberField(QStringLiteral("intl_") + identity, nullptr, m_phoneHolder);
    m_phone->setProperty("fieldIdentity", identity);
    m_phone->setCaption(t("inscription_form_parent_phone"));
    m_phone->setRequired(true);
    m_phone->setIso(country);
    // Filled before numberChanged is connected below, so building the field does not count as an
    // edit and does not start a lookup.
    m_phone->edit()->setText(digits);
    m_phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_phone->setErrorText(message);
    // Keeps the stored message equal to the one shown, as onPhoneEdited() uses it to decide
    // whether to check again.
    m_phoneMessage = message;
    m_phoneHolder->layout()->addWidget(m_phone);
    connect(m_phone, &PhoneNumberField::numberChanged, this, [this](const QString &) { onPhoneEdited(); });
}

// Passes the visible number on to the controller. With a dial code of "224" and "620000000" typed,
// the stored text is "+224620000000".
void InscriptionParentSection::onPhoneEdited()
{
    if (!m_controller || !m_phone)
        return;
    const QString national = m_phone->edit()->text();
    // An emptied field stores an empty text, not a bare dial code, so that the required check sees
    // it as missing.
    const QString value = national.trimmed().isEmpty()
                              ? QString()
                              : QStringLiteral("+") + m_phone->dialCode() + national;
    // Writing the text is what starts the controller's parent lookup.
    m_controller->parentTelephoneController()->setText(value);
    // A message shown follows the number while it is corrected.
    if (!m_phoneMessage.isEmpty() && !m_controller->isValidatingStep())
        validatePhone(false);
}

// Checks the controller's text, not the visible field; with no controller the text is taken as
// empty. A repaired number is stored at once, and the message is set or cleared to match the
// result.
bool InscriptionParentSection::validatePhone(bool validatingStep)
{
    TextController *phone = m_controller ? m_controller->parentTelephoneController() : nullptr;
    const PhoneCheck check = checkPhone(phone ? phone->text() : QString(), validatingStep);
    if (check.repaired && phone)
        phone->setText(*check.repaired);
    showPhoneMessage(check.errorKey);
    return check.errorKey.isEmpty();
}

void InscriptionParentSection::showPhoneMessage(const QString &key)
{
    // Remembered apart from the field, which may not exist yet or may be replaced later.
    m_phoneMessage = key.isEmpty() ? QString() : AppTranslations::tr(key);
    if (m_phone)
        m_phone->setErrorText(m_phoneMessage);
}

bool InscriptionParentSection::validate(std::optional<bool> validatingStep)
{
    // A value given by the caller wins, even false; otherwise the controller's own state decides,
    // and without a controller it is false.
    const bool validating = validatingStep.value_or(m_controller && m_controller->isValidatingStep());
    // The phone's result is only the starting value: the names are checked even when it fails, so
    // all messages appear together.
    bool valid = validatePhone(validating);
    // A filled name also clears its old message, since an empty text is passed to
    // showFieldError().
    const auto required = [&valid](QLineEdit *edit, QLabel *error) {
        const bool empty = edit->text().trimmed().isEmpty();
        showFieldError(edit, error, empty ? t("inscription_form_field_required") : QString());
        if (empty)
            valid = false;
    };
    required(m_prenom, m_prenomError);
    required(m_nom, m_nomError);
    return valid;
}

void InscriptionParentSection::refreshFound()
{
    // The chip needs both a controller and a selected parent id; any id counts, as only its
    // presence is tested.
    m_found->setVisible(m_controller && m_controller->selectedParentId().has_value());
}

// The 34 is the card's side margins, 16 + 16, plus its 1 px borders: a section 634 wide leaves 600
// to compare with the tablet limit. The lower bound of 0 covers a widget narrower than that.
void InscriptionParentSection::arrangeNames()
{
    // The names share a row when the card leaves them a tablet's width.
    // The card's border and margins take 34 of the section's width.
    const int inner = std::max(0, width() - 34);
    m_namesInRow = ResponsiveLayout::isAtLeastTablet(inner);
    m_namesLayout->setDirection(m_namesInRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // The gap lies between columns in a row and between lines when stacked, hence the two values.
    m_namesLayout->setSpacing(m_namesInRow ? 12 : 14);
}

void InscriptionParentSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Runs after the base handler, when width() already gives the new size.
    arrangeNames();
}

} // namespace app
