/*
 * Builds one selection bar in either of two variants fixed at construction, which decide the
 * texts, the icon and the colour of the main button. The bar holds no selection of its own: the
 * owner passes the count and busy flag to setState, and clicks go back out as signals. Button
 * states change only through setState, while colours come from applyStyle, which is registered to
 * follow the theme.
 */
#include "app/modules/eleves/views/eleve_batch_bar.h"

#include "app/core/constants/eleve_palette.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace app {

EleveBatchBar::EleveBatchBar(Kind kind, QWidget *parent)
    : QFrame(parent)
    , m_kind(kind)
{
    setObjectName(kind == Kind::Cards ? QStringLiteral("eleves_cards_bar") : QStringLiteral("eleves_reinscription_bar"));
    // The style sheet selects the frame by this property. A bare QFrame selector would also match
    // the count label, because QLabel derives from QFrame, and give it the border and background.
    setProperty("eleveBatch", true);
    const auto &space = ThemeTokens::current().spacing;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space.md, space.sm, space.md, space.sm);
    row->setSpacing(space.sm);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("eleves_batch_count"));
    m_count->setWordWrap(true);
    // Caps the wrapped count at two lines plus 2 px of slack: with a line spacing of 16 that is 34
    // px, so a long translation can't make the bar grow further.
    m_count->setMaximumHeight(m_count->fontMetrics().lineSpacing() * 2 + 2);
    row->addWidget(m_count, 1);
    m_selectAll = new QPushButton(t("eleve_view_carte_batch_select_all"), this);
    m_selectAll->setObjectName(QStringLiteral("eleves_batch_select_all"));
    m_selectAll->setFlat(true);
    m_selectAll->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_selectAll);
    m_main = new QPushButton(kind == Kind::Cards ? t("eleve_view_carte_batch_generate") : t("reinscription_multiple_continue"),
                             this);
    m_main->setObjectName(QStringLiteral("eleves_batch_main"));
    m_main->setCursor(Qt::PointingHandCursor);
    m_main->setMinimumHeight(38);
    m_main->setIcon(AppIcons::icon(kind == Kind::Cards ? QStringLiteral("download") : QStringLiteral("school"), Qt::white, 18));
    row->addWidget(m_main);
    connect(m_selectAll, &QPushButton::clicked, this, &EleveBatchBar::selectAllRequested);
    connect(m_main, &QPushButton::clicked, this, &EleveBatchBar::mainRequested);
    // Gives the label its text and disables the main button before the owner reports a first
    // selection.
    setState(0, false);
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

void EleveBatchBar::setState(int selected, bool busy)
{
    // Busy is dropped for the re-enrolment kind, so passing true there leaves its buttons governed
    // by the count alone.
    m_busy = busy && m_kind == Kind::Cards;
    const QString key = m_kind == Kind::Cards ? QStringLiteral("eleve_view_carte_batch_selected")
                                              : QStringLiteral("reinscription_multiple_selected");
    m_count->setText(AppTranslations::trParams(key, {{QStringLiteral("count"), QString::number(selected)}}));
    m_selectAll->setEnabled(!m_busy);
    // With 0 selected and not busy, "select all" still works while the main button is off; with 3
    // selected and busy, both are off.
    m_main->setEnabled(!m_busy && selected > 0);
    // The clock replaces the download icon while busy and is swapped back by the next call with
    // busy false. The re-enrolment icon is set once in the constructor.
    if (m_kind == Kind::Cards)
        m_main->setIcon(AppIcons::icon(m_busy ? QStringLiteral("clock") : QStringLiteral("download"), Qt::white, 18));
}

void EleveBatchBar::applyStyle()
{
    const QColor fill = m_kind == Kind::Cards ? ElevePalette::cardTools() : ElevePalette::reenrolment();
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("QFrame[eleveBatch=\"true\"]"),
                            QStringLiteral("background:{card};border:1px solid {border};border-radius:{radius.lg};"))
                      .rule(QStringLiteral("#eleves_batch_count"), QStringLiteral("color:{textPrimary};font-weight:600;"))
                      .rule(QStringLiteral("#eleves_batch_select_all"),
                            QStringLiteral("color:{primary};border:none;background:transparent;"))
                      .rule(QStringLiteral("#eleves_batch_main"),
                            QStringLiteral("background:") + StyleSheetBuilder::css(fill) +
                                QStringLiteral(";color:{onPrimary};border:none;border-radius:{radius.md};padding:0 14px;"
                                               "font-weight:700;"))
                      .rule(QStringLiteral("#eleves_batch_main:disabled"),
                            QStringLiteral("background:{primaryMuted};"))
                      .build());
}

} // namespace app
