/*
 * Lays out one fee line: an icon, a label that takes the free width, and a right-aligned column of
 * amounts. The net amount is present in every case, as a dash when unknown, while the gross is
 * added beneath it only when both amounts are known and differ. Everything is fixed at
 * construction, so a changed amount needs a new row.
 */
#include "app/modules/inscriptions/views/inscription_confirmation_amount_row.h"

#include "app/core/constants/theme_tokens.h"
#include "app/modules/inscriptions/views/inscription_amount_formats.h"
#include "app/modules/inscriptions/views/inscription_panel_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

InscriptionConfirmationAmountRow::InscriptionConfirmationAmountRow(const QString &label, std::optional<double> montant,
                                                                   std::optional<double> montantNet,
                                                                   const QColor &accentColor, QWidget *parent)
    : QWidget(parent)
    , m_net(InscriptionPanelStyle::text(montantNet ? InscriptionAmountFormats::panelGnf(*montantNet)
                                                   : QStringLiteral("—"),
                                        this, QStringLiteral("confirmation_amount_net")))
{
    // The net label already exists here: it is made in the initialiser list, after the QWidget
    // base, which is why it can take this widget as its parent. It still has to be added to the
    // layout below.
    const ThemeTokens &tokens = ThemeTokens::current();
    const QColor accent = InscriptionPanelStyle::accentOr(accentColor);
    setObjectName(QStringLiteral("confirmation_amount_row"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 8);
    row->setSpacing(8);
    row->addWidget(InscriptionPanelStyle::icon(QStringLiteral("arrow-right"), tokens.textMuted, 14, this), 0,
                   Qt::AlignTop);
    auto *name = InscriptionPanelStyle::text(label, this, QStringLiteral("confirmation_amount_label"));
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("font-size:12px;color:%1;").arg(InscriptionPanelStyle::css(tokens.textSecondary)));
    // The stretch of 1 gives the label the width left by the icon and the amounts, and a long
    // label wraps there instead of pushing the amounts aside.
    row->addWidget(name, 1, Qt::AlignTop);
    auto *amounts = new QVBoxLayout();
    amounts->setSpacing(0);
    m_net->setAlignment(Qt::AlignRight);
    m_net->setStyleSheet(QStringLiteral("font-size:13px;font-weight:700;color:%1;").arg(InscriptionPanelStyle::css(accent)));
    amounts->addWidget(m_net);
    // With 500000 gross and 450000 net, both lines appear; with 500000 for both, or with either
    // one unknown, m_gross stays null and only the net line is shown.
    if (montant && montantNet && *montant != *montantNet) {
        m_gross = InscriptionPanelStyle::text(InscriptionAmountFormats::panelGnf(*montant), this,
                                              QStringLiteral("confirmation_amount_gross"));
        QFont struck = m_gross->font();
        struck.setStrikeOut(true);
        m_gross->setFont(struck);
        m_gross->setAlignment(Qt::AlignRight);
        m_gross->setStyleSheet(QStringLiteral("font-size:11px;color:%1;").arg(InscriptionPanelStyle::css(tokens.textMuted)));
        amounts->addWidget(m_gross);
    }
    row->addLayout(amounts);
}

} // namespace app
