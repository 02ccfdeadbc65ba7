/*
 * Builds a bordered card with a tinted header, holding an icon, a title and an optional trailing
 * widget, above a body that stacks the given children. The caller creates those widgets, and the
 * constructor reparents them into the card, so they are deleted with it. Children keep the order
 * of the list.
 */
#include "app/modules/inscriptions/views/inscription_confirmation_section.h"

#include "app/core/constants/theme_tokens.h"
#include "app/modules/inscriptions/views/inscription_panel_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

// The title starts without a parent because its header frame does not exist yet; it is attached
// once the header is built. The list of children must not hold a null pointer, since each entry is
// used directly, whereas trailing may be null.
InscriptionConfirmationSection::InscriptionConfirmationSection(const QString &title, const QString &icon,
                                                               const QColor &accentColor,
                                                               const QList<QWidget *> &children, QWidget *trailing,
                                                               QWidget *parent)
    : QFrame(parent)
    , m_title(InscriptionPanelStyle::text(title, nullptr, QStringLiteral("confirmation_section_title")))
    , m_body(nullptr)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    const QColor accent = InscriptionPanelStyle::accentOr(accentColor);
    setObjectName(QStringLiteral("inscription_confirmation_section"));
    setStyleSheet(QStringLiteral("#inscription_confirmation_section{background:%1;border:1px solid %2;border-radius:14px;}"
                                 "#confirmation_section_header{background:%3;border-top-left-radius:13px;"
                                 "border-top-right-radius:13px;border-bottom:1px solid %4;}"
                                 "#confirmation_section_icon{background:%5;border-radius:8px;}"
                                 "QLabel{background:transparent;}")
                      .arg(InscriptionPanelStyle::css(tokens.surface), InscriptionPanelStyle::tint(accent, 0.20),
                           InscriptionPanelStyle::tint(accent, 0.08), InscriptionPanelStyle::tint(accent, 0.12),
                           InscriptionPanelStyle::tint(accent, 0.12)));
    auto *column = new QVBoxLayout(this);
    // The 1-pixel margin keeps the header inside the card's border. That is why its upper corners
    // use a radius of 13, the card's 14 less 1.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("confirmation_section_header"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    auto *iconBox = new QFrame(header);
    iconBox->setObjectName(QStringLiteral("confirmation_section_icon"));
    iconBox->setFixedSize(30, 30);
    auto *iconLayout = new QHBoxLayout(iconBox);
    // The 30-pixel box less 6 on each side leaves 18, the icon's size.
    iconLayout->setContentsMargins(6, 6, 6, 6);
    iconLayout->addWidget(InscriptionPanelStyle::icon(icon, accent, 18, iconBox));
    row->addWidget(iconBox);
    m_title->setParent(header);
    m_title->setWordWrap(true);
    m_title->setStyleSheet(QStringLiteral("font-size:14px;font-weight:700;color:%1;").arg(InscriptionPanelStyle::css(accent)));
    // The stretch gives the title the spare width and pushes a trailing widget to the right edge.
    row->addWidget(m_title, 1);
    if (trailing) {
        trailing->setParent(header);
        row->addWidget(trailing);
    }
    column->addWidget(header);
    auto *bodyHolder = new QWidget(this);
    m_body = new QVBoxLayout(bodyHolder);
    m_body->setContentsMargins(14, 14, 14, 14);
    // No spacing here: rows such as the info row carry their own bottom margin, so a row that
    // hides itself leaves no gap.
    m_body->setSpacing(0);
    for (QWidget *child : children) {
        // The new parent takes ownership. A child that was hidden explicitly stays hidden through
        // this move.
        child->setParent(bodyHolder);
        m_body->addWidget(child);
    }
    column->addWidget(bodyHolder);
}

} // namespace app
