#pragma once

#include <QColor>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;

namespace app {

class InscriptionFraisSummaryCards;

// The summary cards dimmed under a spinner while the fees are computed.
// The overlay takes the cards as its child.
class InscriptionFraisLoadingOverlay : public QWidget {
    Q_OBJECT
public:
    InscriptionFraisLoadingOverlay(InscriptionFraisSummaryCards *summaryCards, const QColor &accentColor,
                                   QWidget *parent = nullptr);

    void setLoading(bool isLoading);
    bool isLoading() const { return m_loading; }
    void setAccentColor(const QColor &accentColor);

    InscriptionFraisSummaryCards *summaryCards() const { return m_cards; }
    // The opacity the cards are going to (1, or 0.45 while loading).
    double targetOpacity() const { return m_loading ? 0.45 : 1.0; }
    QWidget *cover() const { return m_cover; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyStyle();

    InscriptionFraisSummaryCards *m_cards;
    QColor m_accent;
    bool m_loading = false;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QPropertyAnimation *m_fade = nullptr;
    QWidget *m_cover = nullptr;
    QWidget *m_spinner = nullptr;
    QLabel *m_text = nullptr;
};

} // namespace app
