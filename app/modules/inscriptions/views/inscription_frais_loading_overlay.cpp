#include "app/modules/inscriptions/views/inscription_frais_loading_overlay.h"

#include "app/modules/inscriptions/views/inscription_frais_summary_cards.h"

namespace app {

InscriptionFraisLoadingOverlay::InscriptionFraisLoadingOverlay(InscriptionFraisSummaryCards *summaryCards,
                                                               const QColor &accentColor, QWidget *parent)
    : QWidget(parent)
    , m_cards(summaryCards)
    , m_accent(accentColor)
{
}

void InscriptionFraisLoadingOverlay::setLoading(bool isLoading) { m_loading = isLoading; }
void InscriptionFraisLoadingOverlay::setAccentColor(const QColor &accentColor) { m_accent = accentColor; }
void InscriptionFraisLoadingOverlay::resizeEvent(QResizeEvent *event) { QWidget::resizeEvent(event); }
void InscriptionFraisLoadingOverlay::applyStyle() {}

} // namespace app
