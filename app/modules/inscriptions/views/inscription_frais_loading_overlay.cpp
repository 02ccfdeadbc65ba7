/*
 * Wraps the summary cards and, while fees are loading, fades them and lays a cover with a spinner
 * and a text over them. The constructor takes over the cards and builds the cover once; setLoading
 * then only starts the fade and shows or hides the cover. The cover stands outside the layout, so
 * setLoading and resizeEvent give it its geometry.
 */
#include "app/modules/inscriptions/views/inscription_frais_loading_overlay.h"

#include "app/core/constants/theme_tokens.h"
#include "app/modules/inscriptions/views/inscription_frais_summary_cards.h"
#include "app/modules/inscriptions/views/inscription_panel_style.h"
#include "app/translations/app_translations.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

// A turning arc in the accent colour.
class Spinner : public QWidget {
public:
    Spinner(const QColor &color, QWidget *parent)
        : QWidget(parent)
        , m_color(color)
    {
        setFixedSize(28, 28);
        // The timer is a child of the widget and ends with it. Steps of 30 degrees every 50 ms
        // make a full turn in 12 ticks, or 600 ms.
        auto *timer = new QTimer(this);
        timer->setInterval(50);
        connect(timer, &QTimer::timeout, this, [this]() {
            m_angle = (m_angle + 30) % 360;
            update();
        });
        timer->start();
    }
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(m_color, 3);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negated start
        // turns the arc clockwise. The span of 270 degrees leaves a quarter open, and the 3 px
        // inset leaves room for the pen's width.
        painter.drawArc(rect().adjusted(3, 3, -3, -3), -m_angle * 16, 270 * 16);
    }

private:
    QColor m_color;
    int m_angle = 0;
};

} // namespace

InscriptionFraisLoadingOverlay::InscriptionFraisLoadingOverlay(InscriptionFraisSummaryCards *summaryCards,
                                                               const QColor &accentColor, QWidget *parent)
    : QWidget(parent)
    , m_cards(summaryCards)
    , m_accent(InscriptionPanelStyle::accentOr(accentColor))
{
    setObjectName(QStringLiteral("inscription_frais_loading_overlay"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The overlay becomes the cards' parent and so their owner; summaryCards must not be null.
    m_cards->setParent(this);
    column->addWidget(m_cards);
    m_opacity = new QGraphicsOpacityEffect(m_cards);
    m_opacity->setOpacity(1.0);
    // The cards take ownership of the effect, while the animation belongs to the overlay and
    // drives the effect's "opacity" property.
    m_cards->setGraphicsEffect(m_opacity);
    m_fade = new QPropertyAnimation(m_opacity, "opacity", this);
    m_fade->setDuration(200);

    // Deliberately left out of the column, so that it can lie over the cards instead of below
    // them.
    m_cover = new QFrame(this);
    m_cover->setObjectName(QStringLiteral("frais_loading_cover"));
    auto *coverColumn = new QVBoxLayout(m_cover);
    coverColumn->setAlignment(Qt::AlignCenter);
    coverColumn->setSpacing(8);
    m_spinner = new Spinner(m_accent, m_cover);
    coverColumn->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_text = InscriptionPanelStyle::text(t("inscription_frais_loading"), m_cover, QStringLiteral("frais_loading_text"));
    m_text->setAlignment(Qt::AlignCenter);
    coverColumn->addWidget(m_text, 0, Qt::AlignHCenter);
    m_cover->hide();
    applyStyle();
}

void InscriptionFraisLoadingOverlay::setLoading(bool isLoading)
{
    // Repeating the current state does not restart the fade.
    if (m_loading == isLoading)
        return;
    m_loading = isLoading;
    m_fade->stop();
    // Starts from the opacity reached so far. If loading ends 100 ms into the fade, the way back
    // begins there without a jump.
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(targetOpacity());
    m_fade->start();
    m_cover->setVisible(m_loading);
    if (m_loading) {
        // Fits the cover to the present size and lifts it above the cards, which are its siblings.
        m_cover->setGeometry(rect());
        m_cover->raise();
    }
}

void InscriptionFraisLoadingOverlay::setAccentColor(const QColor &accentColor)
{
    m_accent = InscriptionPanelStyle::accentOr(accentColor);
    // The cast relies on the constructor having stored a Spinner in m_spinner.
    static_cast<Spinner *>(m_spinner)->setColor(m_accent);
    applyStyle();
}

void InscriptionFraisLoadingOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_cover->setGeometry(rect());
}

void InscriptionFraisLoadingOverlay::applyStyle()
{
    // Reads the theme's tokens afresh, so setAccentColor also picks up a changed theme for the
    // cover.
    const ThemeTokens &tokens = ThemeTokens::current();
    m_cover->setStyleSheet(QStringLiteral("#frais_loading_cover{background:%1;border-radius:12px;}"
                                          "QLabel{background:transparent;color:%2;font-size:12px;font-weight:600;}")
                               .arg(InscriptionPanelStyle::tint(tokens.surface, 0.6),
                                    InscriptionPanelStyle::css(tokens.textSecondary)));
}

} // namespace app
