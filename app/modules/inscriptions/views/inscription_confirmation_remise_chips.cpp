/*
 * Turns the discounts of a fee into small coloured labels that wrap over several lines. One helper
 * picks and words the chips, and both the widget and the static text list read it, so the two
 * agree on content and order. Without a chip the widget collapses to height 0 and hides.
 */
#include "app/modules/inscriptions/views/inscription_confirmation_remise_chips.h"

#include "app/core/constants/inscription_panel_palette.h"
#include "app/core/constants/theme_tokens.h"
#include "app/modules/inscriptions/views/inscription_amount_formats.h"
#include "app/modules/inscriptions/views/inscription_panel_style.h"
#include "app/translations/app_translations.h"
#include "app/widgets/flow_layout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

namespace {

// One chip before it becomes a label: its finished text and the base colour its shades derive
// from.
struct RemiseChip {
    QString text;
    QColor color;
};

// Gives the chips in a fixed order: annual, family, typed. No fee detail gives an empty list.
QList<RemiseChip> chipsOf(const std::optional<FraisDetail> &detail)
{
    QList<RemiseChip> chips;
    if (!detail)
        return chips;
    const auto add = [&chips](const char *key, std::optional<qint64> amount, const QColor &color) {
        // A missing amount counts as 0, so missing, zero and negative amounts are all skipped and
        // *amount is read only when it holds a value. Amounts of 50000, 0 and none give one chip.
        if (amount.value_or(0) > 0)
            chips.append({t(key) + QStringLiteral(": ") + InscriptionAmountFormats::panelGnf(double(*amount)), color});
    };
    add("config_remise_annuelle", detail->remiseAnnuelle, InscriptionPanelPalette::remiseAnnuelle());
    add("config_remise_famille", detail->remiseFamille, InscriptionPanelPalette::remiseFamille());
    add("inscription_discount_tuition_extra", detail->remiseNormaleSaisie, InscriptionPanelPalette::remiseSaisie());
    return chips;
}

} // namespace

InscriptionConfirmationRemiseChips::InscriptionConfirmationRemiseChips(const std::optional<FraisDetail> &detail,
                                                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("confirmation_remise_chips"));
    const QList<RemiseChip> chips = chipsOf(detail);
    m_shown = !chips.isEmpty();
    // The early return leaves the widget without a layout. The hide() is explicit, so showing the
    // parent does not bring it back.
    if (!m_shown) {
        setFixedHeight(0);
        hide();
        return;
    }
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(6);
    auto *title = InscriptionPanelStyle::text(t("inscription_confirm_remises_detail"), this,
                                              QStringLiteral("confirmation_remises_title"));
    title->setStyleSheet(QStringLiteral("font-size:12px;font-weight:600;color:%1;")
                             .arg(InscriptionPanelStyle::css(tokens.textSecondary)));
    column->addWidget(title);
    // The flow layout needs a widget of its own, because the outer column is already the layout of
    // this one.
    auto *holder = new QWidget(this);
    auto *flow = new FlowLayout(holder, 6);
    for (const RemiseChip &chip : chips) {
        auto *label = InscriptionPanelStyle::text(chip.text, holder, QStringLiteral("confirmation_remise_chip"));
        // Background, border and text are all derived from the chip's one colour.
        label->setStyleSheet(QStringLiteral("QLabel{background:%1;border:1px solid %2;border-radius:8px;"
                                            "padding:3px 8px;font-size:12px;color:%3;}")
                                 .arg(InscriptionPanelStyle::tint(chip.color, 0.08),
                                      InscriptionPanelStyle::tint(chip.color, 0.25),
                                      InscriptionPanelStyle::css(InscriptionPanelPalette::darkShade(chip.color))));
        flow->addWidget(label);
    }
    column->addWidget(holder);
}

// Works without building a widget, from the same list the constructor uses.
QStringList InscriptionConfirmationRemiseChips::chipTexts(const std::optional<FraisDetail> &detail)
{
    QStringList texts;
    for (const RemiseChip &chip : chipsOf(detail))
        texts << chip.text;
    return texts;
}

} // namespace app
