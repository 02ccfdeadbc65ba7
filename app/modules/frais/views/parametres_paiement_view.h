#pragma once

#include <QWidget>

class QPushButton;

namespace app {

class DebouncedSearchField;
class KpiTile;
class PaginationFooter;
class ParametrePaiementApiController;
class ResponsiveList;
class StateView;

// "/parametres-paiement": the payment parameters of the current year, every
// name, with the two fee figures, the search, the name chips ("Tous" and
// the two registration fees), pages and the parameter's dialog.
class ParametresPaiementView : public QWidget
{
    Q_OBJECT
public:
    explicit ParametresPaiementView(ParametrePaiementApiController &controller, QWidget *parent = nullptr);

    QPushButton *chip(const QString &nom) const;
    ResponsiveList *list() const { return m_list; }
    void openForm(std::optional<qint64> id = std::nullopt);

private:
    void showFigures();
    void showChips();

    ParametrePaiementApiController &m_controller;
    KpiTile *m_inscription = nullptr;
    KpiTile *m_reinscription = nullptr;
    DebouncedSearchField *m_search = nullptr;
    QList<QPair<QString, QPushButton *>> m_chips;
    ResponsiveList *m_list = nullptr;
    StateView *m_state = nullptr;
    PaginationFooter *m_footer = nullptr;
};

} // namespace app
