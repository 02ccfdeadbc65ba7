#pragma once

#include "app/data/models/eleve.h"
#include "app/modules/eleves/views/eleve_row_menu.h"
#include "app/modules/eleves/views/eleve_selection_marks.h"
#include "app/modules/eleves/views/eleve_table_columns.h"

#include <QFrame>
#include <QList>

class QCheckBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace app {

// The students as a table: a header bar in the accent colour and one row
// per student of the page (number, photo, name, then the columns the
// window width allows, status and actions). It does not scroll; the
// screen's scroll area holds it. A tap on a row asks for the details; the
// view, edit and menu buttons ask for theirs. Everything it shows comes
// from setContent.
class EleveTableView : public QFrame
{
    Q_OBJECT
public:
    explicit EleveTableView(QWidget *parent = nullptr);

    void setContent(const QList<Eleve> &eleves, int page, int perPage, const EleveListRights &rights,
                    double windowWidth, const EleveSelectionMarks &marks = {});

    QList<EleveTableColumns::Kind> columns() const { return m_kinds; }
    int rowCount() const { return m_rows.size(); }
    QFrame *row(int index) const { return m_rows.value(index); }
    QLabel *headerLabel(EleveTableColumns::Kind kind) const;
    // The text of a row's cell (the row number, the name, the class...).
    QString cellText(int index, EleveTableColumns::Kind kind) const;
    QToolButton *viewButton(int index) const;
    QToolButton *editButton(int index) const;
    QToolButton *menuButton(int index) const;
    QCheckBox *selectionBox(int index) const;
    QList<EleveRowMenu::Entry> menuEntries(int index) const;

Q_SIGNALS:
    void rowActivated(int index);
    void viewRequested(int index);
    void editRequested(int index);
    void menuChosen(int index, const QString &value);
    void selectionToggled(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    QFrame *buildHeader();
    QFrame *buildRow(int index);
    QWidget *buildCell(int index, const EleveTableColumns::Column &column, QWidget *parent);
    QWidget *buildActions(int index, QWidget *parent);
    QWidget *buildGenreMark(const Eleve &eleve, QWidget *parent);
    void openMenu(int index, QToolButton *anchor);
    void applyStyle();

    QVBoxLayout *m_column = nullptr;
    QFrame *m_header = nullptr;
    QList<QFrame *> m_rows;
    QList<Eleve> m_eleves;
    QList<EleveTableColumns::Column> m_columnSet;
    QList<EleveTableColumns::Kind> m_kinds;
    EleveListRights m_rights;
    EleveSelectionMarks m_marks;
    int m_page = 1;
    int m_perPage = 50;
    bool m_wide = false;
};

} // namespace app
