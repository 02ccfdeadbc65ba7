/*
 * Draws one line of batch progress: an icon, a translated sentence with the two counts, a
 * percentage and a thin bar. The constructor builds the widgets once, and the setters store a new
 * value and call refresh(), which derives every visible part again from the two counts and the
 * accent colour. The static helpers hold the arithmetic, so the text and the bar start from the
 * same clamped ratio.
 */
#include "app/modules/inscriptions/views/inscription_fees_progress_bar.h"

#include "app/core/constants/theme_tokens.h"
#include "app/modules/inscriptions/views/inscription_panel_style.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace app {

// The counts are stored before any widget exists; refresh() must come last because it uses the
// icon, both labels and the bar without null checks.
InscriptionFeesProgressBar::InscriptionFeesProgressBar(int doneCount, int totalCount, const QColor &accentColor,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_done(doneCount)
    , m_total(totalCount)
    , m_accent(accentColor)
{
    setObjectName(QStringLiteral("inscription_fees_progress"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QFrame(this);
    // refresh() looks the panel up by this name and the style sheet selects it by the same name,
    // so all three places must change together.
    panel->setObjectName(QStringLiteral("fees_progress_panel"));
    outer->addWidget(panel);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    auto *row = new QHBoxLayout();
    row->setSpacing(8);
    m_icon = new QLabel(panel);
    m_icon->setFixedSize(18, 18);
    row->addWidget(m_icon);
    m_label = InscriptionPanelStyle::text(QString(), panel, QStringLiteral("fees_progress_label"));
    m_label->setWordWrap(true);
    m_label->setMinimumWidth(1);
    row->addWidget(m_label, 1);
    m_percent = InscriptionPanelStyle::text(QString(), panel, QStringLiteral("fees_progress_percent"));
    row->addWidget(m_percent);
    column->addLayout(row);
    m_bar = new QProgressBar(panel);
    m_bar->setObjectName(QStringLiteral("fees_progress_bar"));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    // Thousandths let the bar move in finer steps than the whole percentages of the text: 1 of 3
    // sets 333 here and reads "33%".
    m_bar->setRange(0, 1000);
    column->addWidget(m_bar);
    refresh();
}

void InscriptionFeesProgressBar::setCounts(int doneCount, int totalCount)
{
    m_done = doneCount;
    m_total = totalCount;
    refresh();
}

void InscriptionFeesProgressBar::setAccentColor(const QColor &accentColor)
{
    // The accent shows only while the batch is incomplete; a complete one takes the theme's
    // success colour.
    m_accent = accentColor;
    refresh();
}

double InscriptionFeesProgressBar::ratio(int doneCount, int totalCount)
{
    // Keeps a zero or negative total out of the division.
    if (totalCount < 1)
        return 0;
    return qBound(0.0, double(doneCount) / double(totalCount), 1.0);
}

QString InscriptionFeesProgressBar::percentText(int doneCount, int totalCount)
{
    // std::round takes halves away from zero: 1 of 8 is 12.5, hence "13%".
    return QString::number(qint64(std::round(ratio(doneCount, totalCount) * 100))) + QLatin1Char('%');
}

bool InscriptionFeesProgressBar::isComplete(int doneCount, int totalCount)
{
    // Compares the raw counts, not the rounded percentage, so 199 of 200 keeps the clock icon. 0
    // of 0 counts as complete, but refresh() hides the panel then.
    return doneCount >= totalCount;
}

void InscriptionFeesProgressBar::refresh()
{
    // Without students the panel is left out; the widget itself stays the
    // owner's to show or hide.
    findChild<QFrame *>(QStringLiteral("fees_progress_panel"))->setVisible(m_total >= 1);
    const ThemeTokens &tokens = ThemeTokens::current();
    const QColor accent = InscriptionPanelStyle::accentOr(m_accent);
    const bool complete = isComplete(m_done, m_total);
    const QColor fill = complete ? tokens.success : accent;
    m_icon->setPixmap(AppIcons::pixmap(complete ? QStringLiteral("check") : QStringLiteral("clock"), fill, 18,
                                       devicePixelRatioF()));
    m_label->setText(AppTranslations::trParams(QStringLiteral("inscription_frais_students_progress"),
                                               {{QStringLiteral("done"), QString::number(m_done)},
                                                {QStringLiteral("total"), QString::number(m_total)}}));
    m_percent->setText(percentText(m_done, m_total));
    m_bar->setValue(int(std::round(ratio(m_done, m_total) * 1000)));
    // The arguments are substituted in one pass, so %4, the fill colour, serves both the
    // percentage and the bar's chunk.
    findChild<QFrame *>(QStringLiteral("fees_progress_panel"))
        ->setStyleSheet(QStringLiteral("#fees_progress_panel{background:%1;border:1px solid %2;border-radius:12px;}"
                                       "QLabel{background:transparent;color:%3;font-size:12px;}"
                                       "#fees_progress_percent{font-weight:700;color:%4;}"
                                       "QProgressBar{background:%5;border:none;border-radius:3px;}"
                                       "QProgressBar::chunk{background:%4;border-radius:3px;}")
                            .arg(InscriptionPanelStyle::css(complete ? tokens.successContainer : tokens.surface),
                                 InscriptionPanelStyle::css(complete ? tokens.success : tokens.border),
                                 InscriptionPanelStyle::css(tokens.textPrimary), InscriptionPanelStyle::css(fill),
                                 InscriptionPanelStyle::css(tokens.surfaceMuted)));
}

} // namespace app
