/*
 * Builds the coloured summary card for a whole family: a grand total on top, then one line per fee
 * total, then the discounts that apply, and the student count last. The figures come ready-made
 * from the inputs; nothing is added up here, so the lines and the grand total agree only if the
 * caller's values do. line() appends each row to the shared column and records its labels, so the
 * order of the calls is the order on screen.
 */
#include "app/modules/inscriptions/views/inscription_confirmation_family_total.h"

#include "app/core/constants/theme_tokens.h"
#include "app/modules/inscriptions/views/inscription_amount_formats.h"
#include "app/modules/inscriptions/views/inscription_panel_style.h"
#include "app/translations/app_translations.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

// The light green of a discount on the coloured card.
QColor discountInk()
{
    return ThemeTokens::current().successContainer;
}

} // namespace

InscriptionConfirmationFamilyTotal::InscriptionConfirmationFamilyTotal(const Inputs &inputs, QWidget *parent)
    : QFrame(parent)
{
    const QColor accent = InscriptionPanelStyle::accentOr(inputs.accentColor);
    const QColor white = ThemeTokens::current().onPrimary;
    setObjectName(QStringLiteral("inscription_confirmation_family_total"));
    // The selector uses the object name set just above, so the two strings must stay the same or
    // the gradient is lost. The QLabel rule gives the labels the light ink and a clear background;
    // those that set a colour in their own style sheet override it.
    setStyleSheet(QStringLiteral("#inscription_confirmation_family_total{border-radius:16px;background:qlineargradient("
                                 "x1:0,y1:0,x2:1,y2:1,stop:0 %1,stop:1 %2);}QLabel{background:transparent;color:%3;}")
                      .arg(InscriptionPanelStyle::css(accent), InscriptionPanelStyle::tint(accent, 0.78),
                           InscriptionPanelStyle::css(white)));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    QColor glow = accent;
    glow.setAlphaF(0.3);
    shadow->setColor(glow);
    setGraphicsEffect(shadow);

    // The column must exist before the first call to line(), which adds its row to it.
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(18, 16, 18, 16);
    m_column->setSpacing(8);
    auto *header = new QHBoxLayout();
    header->setSpacing(8);
    header->addWidget(InscriptionPanelStyle::icon(QStringLiteral("notes"), white, 20, this));
    auto *title = InscriptionPanelStyle::text(t("inscription_grand_total"), this, QStringLiteral("family_total_title"));
    title->setStyleSheet(QStringLiteral("font-size:16px;font-weight:700;"));
    header->addWidget(title, 1);
    m_grandTotal = InscriptionPanelStyle::text(InscriptionAmountFormats::panelGnf(inputs.grandTotal), this,
                                               QStringLiteral("family_total_amount"));
    m_grandTotal->setStyleSheet(QStringLiteral("font-size:22px;font-weight:800;"));
    header->addWidget(m_grandTotal);
    m_column->addLayout(header);

    line(t("inscription_fee_inscription_total"), inputs.totalInscription);
    line(t("inscription_fee_schooling_total"), inputs.totalScolarite);
    // An absent, zero or negative discount gets no line. The amount is passed negated, as a
    // deduction: 50000 goes in as -50000, and discountValue writes the minus sign itself in front
    // of the formatted 50000.
    if (inputs.remiseFamille && *inputs.remiseFamille > 0)
        line(t("config_remise_famille"), -double(*inputs.remiseFamille), true);
    // Follows the same rule as the family discount, but is tested separately, so either line can
    // appear without the other.
    if (inputs.totalRemises && *inputs.totalRemises > 0)
        line(t("inscription_fee_discount_total"), -*inputs.totalRemises, true);

    // Both placeholders receive the same count, so three students read as 3 out of 3 in the
    // translated text.
    m_count = InscriptionPanelStyle::text(
        AppTranslations::trParams(QStringLiteral("inscription_frais_students_progress"),
                                  {{QStringLiteral("done"), QString::number(inputs.studentCount)},
                                   {QStringLiteral("total"), QString::number(inputs.studentCount)}}),
        this, QStringLiteral("family_total_count"));
    m_count->setStyleSheet(QStringLiteral("font-size:11px;color:%1;").arg(InscriptionPanelStyle::tint(white, 0.7)));
    m_column->addWidget(m_count);
}

// The sign is dropped before formatting and written back as a "- " prefix, so the formatter only
// sees an amount that is not negative.
QString InscriptionConfirmationFamilyTotal::discountValue(double negatedAmount)
{
    return QStringLiteral("- ") + InscriptionAmountFormats::panelGnf(std::fabs(negatedAmount));
}

// The flag, not the sign of the amount, selects the discount look and prefix. A caller passing a
// discount must therefore set it, as a negative amount alone is formatted like any other and in
// the ordinary ink.
void InscriptionConfirmationFamilyTotal::line(const QString &label, double amount, bool isDiscount)
{
    const QColor white = ThemeTokens::current().onPrimary;
    auto *row = new QHBoxLayout();
    auto *name = InscriptionPanelStyle::text(label, this, QStringLiteral("family_total_line_label"));
    name->setStyleSheet(QStringLiteral("font-size:12px;color:%1;").arg(InscriptionPanelStyle::tint(white, 0.85)));
    row->addWidget(name, 1);
    auto *value = InscriptionPanelStyle::text(isDiscount ? discountValue(amount) : InscriptionAmountFormats::panelGnf(amount),
                                              this, QStringLiteral("family_total_line_value"));
    value->setStyleSheet(QStringLiteral("font-size:12px;font-weight:600;color:%1;")
                             .arg(InscriptionPanelStyle::css(isDiscount ? discountInk() : white)));
    row->addWidget(value);
    m_column->addLayout(row);
    // Keeps label and value together in display order, so index 0 is the enrolment total and index
    // 1 the schooling total; what follows depends on which discounts apply.
    m_lines.append(qMakePair(name, value));
}

} // namespace app
