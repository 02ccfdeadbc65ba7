#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace app {

class DebouncedSearchField;
class KpiTile;
class PaginationFooter;
class ParametreFraisScolariteApiController;
class ResponsiveList;
class StateView;

// The tuition tab: its band with the figures of the loaded settings, the
// search with the year and class choices, the settings as cards or a
// table, paging, and the setting's dialog (a row opens it for editing).
class ParametreFraisScolariteWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ParametreFraisScolariteWidget(ParametreFraisScolariteApiController &controller, QWidget *parent = nullptr);

    ResponsiveList *list() const { return m_list; }
    QPushButton *addButton() const { return m_add; }
    // Opens the setting's dialog (empty, or the setting of `id`).
    void openForm(std::optional<qint64> id = std::nullopt);

private:
    void showChoices();
    void showFigures();
    void showState(int state);

    ParametreFraisScolariteApiController &m_controller;
    QLabel *m_count = nullptr;
    QPushButton *m_add = nullptr;
    KpiTile *m_settings = nullptr;
    KpiTile *m_total = nullptr;
    DebouncedSearchField *m_search = nullptr;
    QComboBox *m_annee = nullptr;
    QComboBox *m_classe = nullptr;
    ResponsiveList *m_list = nullptr;
    StateView *m_state = nullptr;
    PaginationFooter *m_footer = nullptr;
};

} // namespace app
