/*
 * Joins a country box and a line edit, and keeps the line edit in step with an outside
 * TextController. Typing goes through textEdited to the controller and then out as numberChanged()
 * with composition(), while changes in the controller come back into the edit without that signal.
 * Choosing a country clears both and reports an empty number. The ISO code stored as each item's
 * data is what iso(), setIso() and dialCode() work from.
 */
#include "app/widgets/phone_number_field.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/utils/phone_numbers.h"
#include "app/widgets/text_controller.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

namespace app {

namespace {

// Maps each letter to a regional indicator symbol, two of which in a row are drawn as a flag. For
// "GN", G is 6 past A and gives 0x1F1E6 + 6 = 0x1F1EC, and N is 13 past A and gives 0x1F1F3. The
// arithmetic needs the letters A to Z; a code of another length gives an empty string.
QString flagOf(const QString &iso)
{
    if (iso.size() != 2)
        return {};
    QString flag;
    for (const QChar c : iso.toUpper())
        flag += QString::fromUcs4(std::u32string(1, char32_t(0x1F1E6 + (c.unicode() - 'A'))).c_str(), 1);
    return flag;
}

} // namespace

PhoneNumberField::PhoneNumberField(const QString &objectName, TextController *digits, QWidget *parent)
    : QWidget(parent)
    , m_digits(digits)
{
    setObjectName(objectName);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = new QLabel(QStringLiteral("Numéro de téléphone"), this);
    m_caption = caption;
    caption->setStyleSheet(
        StyleSheetBuilder::themed(QStringLiteral("color:{textLabel};font-size:13px;font-weight:600;")));
    auto *captionRow = new QHBoxLayout();
    captionRow->setContentsMargins(0, 0, 0, 0);
    captionRow->setSpacing(2);
    captionRow->addWidget(caption);
    m_required = new QLabel(QStringLiteral("*"), this);
    m_required->setObjectName(objectName + QStringLiteral("_required"));
    m_required->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{error};font-size:13px;font-weight:700;")));
    m_required->hide();
    captionRow->addWidget(m_required);
    captionRow->addStretch(1);
    column->addLayout(captionRow);

    auto *box = new QWidget(this);
    m_box = box;
    box->setObjectName(QStringLiteral("phone_field_box"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("#phone_field_box{background:{surfaceMuted};border:1px solid {borderStrong};border-radius:12px;}"
                       "#phone_field_box[invalid=\"true\"]{border:1.5px solid {error};}"
                       "QLineEdit{border:none;background:transparent;font-size:14px;padding:10px 4px;}")));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 0, 8, 0);
    m_country = new QComboBox(box);
    m_country->setObjectName(objectName + QStringLiteral("_country"));
    m_country->setEditable(true);
    // The box is editable for searching only: typed text must not become an item, since it would
    // carry no ISO code.
    m_country->setInsertPolicy(QComboBox::NoInsert);
    m_country->lineEdit()->setPlaceholderText(QStringLiteral("Search country"));
    for (const PhoneCountry &c : phoneCountries())
        m_country->addItem(flagOf(c.iso) + QStringLiteral(" +") + c.dialCode + QStringLiteral("  ") + c.name, c.iso);
    m_country->setMaximumWidth(150);
    row->addWidget(m_country);
    m_edit = new QLineEdit(box);
    m_edit->setObjectName(objectName + QStringLiteral("_input"));
    m_edit->setPlaceholderText(QStringLiteral("Entrez votre numéro"));
    m_edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    row->addWidget(m_edit, 1);
    column->addWidget(box);

    m_error = new QLabel(this);
    m_error->setObjectName(objectName + QStringLiteral("_error"));
    m_error->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{error};font-size:12px;")));
    m_error->hide();
    column->addWidget(m_error);

    setIso(QStringLiteral("GN"));
    if (digits)
        m_edit->setText(digits->text());

    // textEdited fires for the user's typing but not for setText(), so a change coming from the
    // controller neither loops back to it nor emits numberChanged().
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (m_digits)
            m_digits->setText(t);
        Q_EMIT numberChanged(composition());
    });
    if (digits) {
        QPointer<QLineEdit> edit(m_edit);
        // The comparison skips the echo of a keystroke; setting the same text again would move the
        // cursor to the end while the user types in the middle.
        connect(digits, &TextController::textChanged, this, [edit](const QString &t) {
            if (edit && edit->text() != t)
                edit->setText(t);
        });
    }
    // activated reports a choice by the user, not setCurrentIndex(), so setIso() leaves the digits
    // in place. Clearing the edit does not fire textEdited, hence the controller is cleared
    // separately.
    connect(m_country, &QComboBox::activated, this, [this](int) {
        m_edit->clear();
        if (m_digits)
            m_digits->clear();
        Q_EMIT numberChanged(QString());
    });
    // The field's own submit action leaves the digits alone: writing the
    // composed number back into them would put the dial code in twice.
}

void PhoneNumberField::setCaption(const QString &caption)
{
    m_caption->setText(caption);
}

void PhoneNumberField::setRequired(bool required)
{
    m_required->setVisible(required);
}

void PhoneNumberField::setErrorText(const QString &message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
    const bool invalid = !message.isEmpty();
    // A rule that depends on a property is matched again only when the widget is repolished, so
    // the red border needs both style calls. They are skipped while the state stays the same; a
    // property never set reads as false.
    if (m_box->property("invalid").toBool() != invalid) {
        m_box->setProperty("invalid", invalid);
        m_box->style()->unpolish(m_box);
        m_box->style()->polish(m_box);
    }
}

QString PhoneNumberField::errorText() const
{
    return m_error->text();
}

QString PhoneNumberField::iso() const
{
    return m_country->currentData().toString();
}

void PhoneNumberField::setIso(const QString &iso)
{
    // An unknown code gives -1 and leaves the current country selected.
    const int at = m_country->findData(iso);
    if (at >= 0)
        m_country->setCurrentIndex(at);
}

QString PhoneNumberField::dialCode() const
{
    const std::optional<PhoneCountry> c = phoneCountryForIso(iso());
    // The fallback keeps composition() well formed when the selected item has no known country.
    return c ? c->dialCode : QStringLiteral("224");
}

QString PhoneNumberField::composition() const
{
    // Nothing is stripped from the typed text: dial code 224 with "620 12" gives "+224620 12", and
    // an empty edit gives just "+224".
    return QStringLiteral("+") + dialCode() + m_edit->text();
}

} // namespace app
