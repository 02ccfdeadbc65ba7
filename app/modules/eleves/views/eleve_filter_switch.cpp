/*
 * A row with an icon, a text and a check box that can be switched by a click anywhere on it. The
 * check box holds the only copy of the state. A user's click, on the box or beside it, restyles
 * the row and emits toggled once; setOn, meant for the owner, restyles without emitting.
 */
#include "app/modules/eleves/views/eleve_filter_switch.h"

#include "app/core/constants/eleve_list_metrics.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace app {

EleveFilterSwitch::EleveFilterSwitch(Form form, const QString &icon, const QString &titleKey, const QString &hintKey,
                                     const QString &shortKey, const QString &name, QWidget *parent)
    : QFrame(parent)
    , m_form(form)
    , m_iconName(icon)
{
    setObjectName(name);
    // Object names differ from one switch to the next, so the style rule for the frame selects on
    // this property instead. Its presence is what counts there, not its value.
    setProperty("eleveSwitch", form == Form::Tile ? QStringLiteral("tile") : QStringLiteral("compact"));
    setCursor(Qt::PointingHandCursor);
    const auto &space = ThemeTokens::current().spacing;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space.sm, space.xs, space.sm, space.xs);
    row->setSpacing(space.sm);
    m_icon = new QLabel(this);
    row->addWidget(m_icon);
    if (form == Form::Tile) {
        auto *texts = new QVBoxLayout();
        texts->setSpacing(0);
        m_title = new QLabel(AppTranslations::tr(titleKey), this);
        m_title->setObjectName(QStringLiteral("eleve_switch_title"));
        m_title->setWordWrap(true);
        auto *hint = new QLabel(AppTranslations::tr(hintKey), this);
        hint->setObjectName(QStringLiteral("eleve_switch_hint"));
        hint->setWordWrap(true);
        texts->addWidget(m_title);
        texts->addWidget(hint);
        row->addLayout(texts, 1);
    } else {
        setFixedWidth(EleveListMetrics::kCompactSwitchWidth);
        // The compact form has no room for the hint, so it moves to the tooltip; titleKey goes
        // unused here, as shortKey does in a tile.
        setToolTip(AppTranslations::tr(hintKey));
        m_title = new QLabel(AppTranslations::tr(shortKey), this);
        m_title->setObjectName(QStringLiteral("eleve_switch_title"));
        m_title->setWordWrap(true);
        // Room for two lines: a line spacing of 16 px gives 34.
        m_title->setMaximumHeight(m_title->fontMetrics().lineSpacing() * 2 + 2);
        row->addWidget(m_title, 1);
    }
    m_toggle = new QCheckBox(this);
    m_toggle->setObjectName(QStringLiteral("eleve_switch_toggle"));
    row->addWidget(m_toggle);
    // clicked, unlike QCheckBox::toggled, is not sent by setChecked, which keeps setOn silent and
    // the click handled below from being reported twice.
    connect(m_toggle, &QCheckBox::clicked, this, [this](bool on) {
        applyStyle();
        Q_EMIT toggled(on);
    });
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

void EleveFilterSwitch::setOn(bool on)
{
    if (m_toggle->isChecked() == on)
        return;
    m_toggle->setChecked(on);
    applyStyle();
}

bool EleveFilterSwitch::isOn() const
{
    return m_toggle->isChecked();
}

// Handles clicks beside the check box, which deals with its own. Releasing outside the frame
// changes nothing, so a press can be cancelled by dragging away. The signal is emitted by hand
// because setChecked does not cause clicked.
void EleveFilterSwitch::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_toggle->setChecked(!m_toggle->isChecked());
        applyStyle();
        Q_EMIT toggled(m_toggle->isChecked());
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void EleveFilterSwitch::applyStyle()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    const bool on = isOn();
    // The colour is part of the pixmap, so the icon is drawn again at each change of state or
    // theme.
    m_icon->setPixmap(AppIcons::pixmap(m_iconName, on ? tokens.primary : tokens.textMuted, 20, devicePixelRatioF()));
    // A tile keeps its title colour when on; there the icon and the check box show the state.
    const QString titleColour = (m_form == Form::Compact && on) ? QStringLiteral("{primary}") : QStringLiteral("{textPrimary}");
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("QFrame[eleveSwitch]"),
                            QStringLiteral("background:{surface};border:1px solid {border};border-radius:{radius.md};"))
                      .rule(QStringLiteral("#eleve_switch_title"),
                            QStringLiteral("color:") + titleColour + QStringLiteral(";font-size:{type.small};font-weight:600;"
                                                                                   "border:none;background:transparent;"))
                      .rule(QStringLiteral("#eleve_switch_hint"),
                            QStringLiteral("color:{textMuted};font-size:{type.caption};border:none;background:transparent;"))
                      .rule(QStringLiteral("#eleve_switch_toggle::indicator:checked"),
                            QStringLiteral("background:{primary};border:1px solid {primary};border-radius:3px;"))
                      .build());
}

} // namespace app
