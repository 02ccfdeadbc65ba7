#pragma once

#include <QWidget>

class QStackedWidget;
class QToolButton;

namespace app {

class AppCard;
class FraisController;
class FraisFournitureWidget;
class FraisInscriptionWidget;
class ParametreFraisScolariteWidget;

// "/frais-scolarites": three option cards above the tab they choose
// (tuition, registration fees, supplies). Each tab's controller opens its
// data the first time its tab shows.
class FraisView : public QWidget
{
    Q_OBJECT
public:
    explicit FraisView(FraisController &controller, QWidget *parent = nullptr);

    QToolButton *card(const QString &type) const;
    QStackedWidget *tabs() const { return m_tabs; }
    QWidget *currentTab() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showSelected();
    void passRightsToTabs();
    void fitCardLabels();
    QWidget *tabFor(const QString &type);

    FraisController &m_controller;
    QList<QPair<QString, QToolButton *>> m_cards;
    QList<QPair<QString, AppCard *>> m_frames;
    QStackedWidget *m_tabs = nullptr;
    ParametreFraisScolariteWidget *m_scolarite = nullptr;
    FraisInscriptionWidget *m_inscription = nullptr;
    FraisFournitureWidget *m_fournitures = nullptr;
    bool m_refreshed = false;
};

} // namespace app
