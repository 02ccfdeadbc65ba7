#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace app {

class DebouncedSearchField;
class FraisFournitureApiController;
class PaginationFooter;
class ResponsiveList;
class StateView;

// The supplies tab: the establishment's switch (online only, put back when
// refused), an offline badge while the network is away, the fees of the
// year and their dialog.
class FraisFournitureWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FraisFournitureWidget(FraisFournitureApiController &controller, QWidget *parent = nullptr);

    QCheckBox *moduleSwitch() const { return m_switch; }
    QLabel *offlineBadge() const { return m_offline; }
    ResponsiveList *list() const { return m_list; }
    void openForm(std::optional<qint64> id = std::nullopt);

private:
    void showModule();
    void showNetwork();
    void showChoices();

    FraisFournitureApiController &m_controller;
    QCheckBox *m_switch = nullptr;
    QLabel *m_offline = nullptr;
    DebouncedSearchField *m_search = nullptr;
    QComboBox *m_annee = nullptr;
    ResponsiveList *m_list = nullptr;
    StateView *m_state = nullptr;
    PaginationFooter *m_footer = nullptr;
};

} // namespace app
