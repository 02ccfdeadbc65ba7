#include "app/modules/inscriptions/views/inscription_frais_fourniture_section.h"

namespace app {

InscriptionFraisFournitureSection::InscriptionFraisFournitureSection(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
}

void InscriptionFraisFournitureSection::setInputs(Inputs inputs) { m_inputs = std::move(inputs); }
int InscriptionFraisFournitureSection::columnsForWidth(int) { return 1; }
double InscriptionFraisFournitureSection::selectedTotal(const QList<FraisFournitureOption> &, const QSet<qint64> &) { return 0; }
double InscriptionFraisFournitureSection::catalogueTotal(const QList<FraisFournitureOption> &) { return 0; }
bool InscriptionFraisFournitureSection::eventFilter(QObject *watched, QEvent *event) { return QWidget::eventFilter(watched, event); }
void InscriptionFraisFournitureSection::build() {}
void InscriptionFraisFournitureSection::rebuildTiles() {}
void InscriptionFraisFournitureSection::layoutTiles(int) {}

} // namespace app
