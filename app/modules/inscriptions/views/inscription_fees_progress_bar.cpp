#include "app/modules/inscriptions/views/inscription_fees_progress_bar.h"

namespace app {

InscriptionFeesProgressBar::InscriptionFeesProgressBar(int doneCount, int totalCount, const QColor &accentColor,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_done(doneCount)
    , m_total(totalCount)
    , m_accent(accentColor)
{
}

void InscriptionFeesProgressBar::setCounts(int doneCount, int totalCount)
{
    m_done = doneCount;
    m_total = totalCount;
}
void InscriptionFeesProgressBar::setAccentColor(const QColor &accentColor) { m_accent = accentColor; }
double InscriptionFeesProgressBar::ratio(int, int) { return 0; }
QString InscriptionFeesProgressBar::percentText(int, int) { return {}; }
bool InscriptionFeesProgressBar::isComplete(int, int) { return false; }
void InscriptionFeesProgressBar::refresh() {}

} // namespace app
