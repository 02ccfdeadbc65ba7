#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSortFilterProxyModel;

namespace app {

class DebouncedSearchField;
class KpiTile;
class ParametrePaiementApiController;
class ResponsiveList;
class StateView;

// The registration fees tab: the two fee figures of the year and the
// number of registration parameters, the search and year, and the
// registration and re-registration parameters (other names are not listed
// here). Laid out by its height: the top part takes at most
// RegistrationFeesMetrics::topLimit and the header is compact when low.
class FraisInscriptionWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FraisInscriptionWidget(ParametrePaiementApiController &controller, QWidget *parent = nullptr);

    QScrollArea *topPart() const { return m_top; }
    bool compactHeader() const { return m_compact; }
    ResponsiveList *list() const { return m_list; }
    void openForm(std::optional<qint64> id = std::nullopt);
    // Lays the tab out for `height` (each resize does).
    void applyHeight(int height);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showChoices();
    void showFigures();

    ParametrePaiementApiController &m_controller;
    QScrollArea *m_top = nullptr;
    QWidget *m_details = nullptr;
    KpiTile *m_inscription = nullptr;
    KpiTile *m_reinscription = nullptr;
    KpiTile *m_count = nullptr;
    DebouncedSearchField *m_search = nullptr;
    QComboBox *m_annee = nullptr;
    QSortFilterProxyModel *m_registrationRows = nullptr;
    ResponsiveList *m_list = nullptr;
    StateView *m_state = nullptr;
    bool m_compact = false;
};

} // namespace app
