/*
 * Declares a panel that is fed and heard through a narrow interface. Values come in together as
 * one State through setState, and the requests leave as signals without arguments, so the owner
 * decides what a click changes and answers with a new State. The width modes are plain flags,
 * readable from outside through isCompact and isWide, and the private relayout and refreshChips
 * keep layout apart from chip content.
 */
#pragma once

#include "app/modules/inscriptions/views/inscription_list_rules.h"

#include <QFrame>

class QGridLayout;
class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace app {

// The enrolment list's expanded header: title block, four tool chips and
// three key figures on the theme colour's gradient. It lays itself out by
// its own width P: compact below 720 (icon-only chips, no hide button,
// figures on two lines), one row from 1100.
class InscriptionsHeaderPanel : public QFrame
{
    Q_OBJECT
public:
    // The defaults make an empty State a valid input: the enclosing section passes one while it is
    // being built, before real figures exist.
    struct State
    {
        InscriptionListRules::Stats stats;
        int activeFilters = 0;
        bool tableView = false;
        bool canCreer = false;
        // The collapsed bar shows its drafts badge above 0 and hides it at 0.
        int drafts = 0;
        bool loading = false;
    };

    explicit InscriptionsHeaderPanel(QWidget *parent = nullptr);

    void setState(const State &state);
    bool isCompact() const { return m_compact; }
    bool isWide() const { return m_wide; }

    // QToolButton and QLabel are just forward-declared above, so a caller that uses these pointers
    // must include the Qt headers itself.
    QToolButton *hideButton() const { return m_hide; }
    QToolButton *filtersChip() const { return m_filters; }
    QToolButton *viewChip() const { return m_view; }
    QToolButton *draftsChip() const { return m_drafts; }
    QToolButton *refreshChip() const { return m_refresh; }
    QWidget *refreshSpinner() const { return m_spinner; }
    QLabel *totalValue() const { return m_total; }
    QLabel *filteredValue() const { return m_filtered; }
    QLabel *filteredPercent() const { return m_percent; }
    QLabel *classesValue() const { return m_classes; }

Q_SIGNALS:
    void hideRequested();
    void filtersRequested();
    void viewModeToggled();
    void draftsRequested();
    void refreshRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();
    void refreshChips();
    QWidget *kpiCard(const QString &icon, const QString &label, const QColor &accent, QLabel **value, QWidget **card);

    State m_state;
    // Until these flags are changed, isCompact() answers true and isWide() false.
    bool m_compact = true;
    bool m_wide = false;
    bool m_laidOut = false;
    QWidget *m_titleBlock = nullptr;
    QToolButton *m_hide = nullptr;
    QWidget *m_toolbar = nullptr;
    QToolButton *m_filters = nullptr;
    QToolButton *m_view = nullptr;
    QToolButton *m_drafts = nullptr;
    QToolButton *m_refresh = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_kpis = nullptr;
    QGridLayout *m_kpiGrid = nullptr;
    QWidget *m_totalCard = nullptr;
    QWidget *m_filteredCard = nullptr;
    QWidget *m_classesCard = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_filtered = nullptr;
    QLabel *m_percent = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_classes = nullptr;
    QGridLayout *m_grid = nullptr;
    QVBoxLayout *m_filteredColumn = nullptr;
};

} // namespace app
