/*
 * Shows one instalment amount as an editable line of digits with its maximum underneath. Edits
 * leave through onMontantChanged as typed, and amounts return through setInputs(), which formats
 * them and defers the write to scheduleTextSync(). The static helpers hold the conversions:
 * format() and maxCaption() from amount to text, parseForOwner() from text to amount.
 */
#include "app/modules/inscriptions/views/inscription_echeance_amount_field.h"

#include "app/core/constants/theme_tokens.h"
#include "app/modules/inscriptions/views/inscription_amount_formats.h"
#include "app/modules/inscriptions/views/inscription_panel_style.h"
#include "app/translations/app_translations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

InscriptionEcheanceAmountField::InscriptionEcheanceAmountField(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_label = InscriptionPanelStyle::text(t("inscription_echeance_amount_label"), this,
                                          QStringLiteral("echeance_amount_label"));
    m_label->setStyleSheet(QStringLiteral("font-size:11px;color:%1;").arg(InscriptionPanelStyle::css(tokens.textLabel)));
    column->addWidget(m_label);

    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("echeance_amount_box"));
    box->setStyleSheet(QStringLiteral("#echeance_amount_box{background:%1;border:1px solid %2;border-radius:8px;}"
                                      "QLineEdit{border:none;background:transparent;padding:5px 0;font-size:13px;}"
                                      "QLabel{color:%3;font-size:12px;background:transparent;}")
                           .arg(InscriptionPanelStyle::css(tokens.surface), InscriptionPanelStyle::css(tokens.border),
                                InscriptionPanelStyle::css(tokens.textSecondary)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(4);
    m_edit = new QLineEdit(box);
    m_edit->setObjectName(QStringLiteral("echeance_amount_input"));
    m_edit->setAccessibleName(t("inscription_echeance_amount_label"));
    // Digits only: no sign, no decimal mark, no grouping.
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edit));
    m_edit->setInputMethodHints(Qt::ImhDigitsOnly);
    // Written directly, unlike later amounts, because nobody can be typing yet. setText() doesn't
    // emit textEdited, so neither this nor a later sync is reported as an edit.
    m_edit->setText(format(m_inputs.montantEcheance));
    row->addWidget(m_edit, 1);
    row->addWidget(InscriptionPanelStyle::text(QStringLiteral("GNF"), box));
    column->addWidget(box);

    m_caption = InscriptionPanelStyle::text(QString(), this, QStringLiteral("echeance_amount_max"));
    m_caption->setStyleSheet(QStringLiteral("font-size:11px;color:%1;").arg(InscriptionPanelStyle::css(tokens.textMuted)));
    column->addWidget(m_caption);
    m_caption->setText(maxCaption(m_inputs.montantMax));
    m_caption->setVisible(!m_caption->text().isEmpty());

    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_inputs.onMontantChanged)
            m_inputs.onMontantChanged(text);
    });
}

// The negated test also turns NaN away, which "amount <= 0" would let through. An amount that
// toMoney() can't convert gives the empty text as well.
QString InscriptionEcheanceAmountField::format(double amount)
{
    if (!(amount > 0))
        return {};
    const std::optional<Money> money = InscriptionAmountFormats::toMoney(amount);
    return money ? QString::number(money->francs()) : QString();
}

QString InscriptionEcheanceAmountField::maxCaption(double montantMax)
{
    if (!(montantMax > 0))
        return {};
    const std::optional<Money> money = InscriptionAmountFormats::toMoney(montantMax);
    return QStringLiteral("max ") + QString::number(money ? money->francs() : 0) + QStringLiteral(" GNF");
}

// The comma is dropped as a grouping mark, so "750,000" gives 750000. With a maximum of 750000,
// "800000" gives 750000 and "-5" gives 0; with a maximum of 0 there is no cap. Callers must keep
// "none" apart from 0: the first means unreadable, the second is an amount to store.
std::optional<double> InscriptionEcheanceAmountField::parseForOwner(const QString &text, double montantMax)
{
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    compact = compact.trimmed();
    if (compact.isEmpty())
        return 0.0;
    compact.remove(QLatin1Char(','));
    bool ok = false;
    const double value = compact.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    if (value < 0)
        return 0.0;
    if (montantMax > 0 && value > montantMax)
        return montantMax;
    return value;
}

void InscriptionEcheanceAmountField::setInputs(Inputs inputs)
{
    // Compared before the move below replaces the old key. Another key means the field now stands
    // for another instalment, so its text must change even under the cursor.
    const bool sameKey = inputs.echeanceKey == m_inputs.echeanceKey;
    m_inputs = std::move(inputs);
    m_caption->setText(maxCaption(m_inputs.montantMax));
    m_caption->setVisible(!m_caption->text().isEmpty());
    const QString wanted = format(m_inputs.montantEcheance);
    if (!sameKey) {
        scheduleTextSync(wanted, true);
        return;
    }
    // What is being typed is never replaced.
    if (m_edit->hasFocus())
        return;
    if (wanted != m_edit->text())
        scheduleTextSync(wanted, false);
}

// The text is captured at the time of the call. With force the focus is ignored, which setInputs()
// asks for only on a change of key.
void InscriptionEcheanceAmountField::scheduleTextSync(const QString &text, bool force)
{
    // After the frame being built: the timer dies with the field, so a field
    // removed meanwhile is left alone.
    QTimer::singleShot(0, this, [this, text, force]() {
        // Tested again because the user may have entered the field between the scheduling and this
        // moment.
        if (!force && m_edit->hasFocus())
            return;
        // An equal text is left alone, which keeps the cursor and the selection where they are.
        if (m_edit->text() == text)
            return;
        m_edit->setText(text);
        m_edit->setCursorPosition(int(text.size()));
    });
}

} // namespace app
