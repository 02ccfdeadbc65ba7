/*
 * Lays out an icon, a fixed-width label and a wrapping value side by side, or collapses to a
 * hidden widget of height 0 when the value is blank. The constructor settles this once.
 */
#include "app/modules/inscriptions/views/inscription_confirmation_info_row.h"

#include "app/core/constants/theme_tokens.h"
#include "app/modules/inscriptions/views/inscription_panel_style.h"

#include <QHBoxLayout>
#include <QLabel>

namespace app {

InscriptionConfirmationInfoRow::InscriptionConfirmationInfoRow(const QString &icon, const QString &label,
                                                               const QString &value, QWidget *parent)
    : QWidget(parent)
    , m_shown(!value.trimmed().isEmpty())
{
    setObjectName(QStringLiteral("confirmation_info_row"));
    // A value of spaces only counts as blank. Returning here leaves both label pointers null, so
    // check isShown() before using them. The explicit hide() also keeps the row hidden when its
    // parent is shown.
    if (!m_shown) {
        setFixedHeight(0);
        hide();
        return;
    }
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 10);
    row->setSpacing(8);
    row->addWidget(InscriptionPanelStyle::icon(icon, tokens.textMuted, 16, this), 0, Qt::AlignTop);
    m_label = InscriptionPanelStyle::text(label, this, QStringLiteral("confirmation_info_label"));
    // The fixed width lines up the values of rows stacked above each other.
    m_label->setFixedWidth(118);
    m_label->setWordWrap(true);
    m_label->setStyleSheet(QStringLiteral("font-size:12px;color:%1;").arg(InscriptionPanelStyle::css(tokens.textSecondary)));
    row->addWidget(m_label, 0, Qt::AlignTop);
    m_value = InscriptionPanelStyle::text(value, this, QStringLiteral("confirmation_info_value"));
    m_value->setWordWrap(true);
    m_value->setStyleSheet(QStringLiteral("font-size:13px;font-weight:600;color:%1;")
                               .arg(InscriptionPanelStyle::css(tokens.textPrimary)));
    row->addWidget(m_value, 1, Qt::AlignTop);
}

} // namespace app
