#pragma once

#include "app/data/models/matiere_classe.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace app {

class ClasseDetailController;
class MatiereClasseCard;
class SectionCard;
class StateView;

// The "/classe-detail" screen: a header in the cycle's colour (back, name,
// cycle, number of subjects), the figures, then the subjects card (grouped
// by session, searched, folded and opened), the information card and the
// actions card (the timetable when that screen exists, the deletion): one
// under the other on a phone, the subjects on two thirds beside the other
// two from the tablet width. The subjects load once the screen is shown.
class ClasseDetailView : public QWidget
{
    Q_OBJECT
public:
    explicit ClasseDetailView(ClasseDetailController &controller, QWidget *parent = nullptr);
    ~ClasseDetailView() override;

    ClasseDetailController &controller() const { return m_controller; }
    QPushButton *addButton() const { return m_add; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *timetableButton() const { return m_timetable; }
    QPushButton *deleteButton() const { return m_delete; }
    QList<MatiereClasseCard *> cards() const;
    // The session keys shown, in order, and those open.
    QStringList groupKeys() const { return m_shownKeys; }
    const QSet<QString> &expandedKeys() const { return m_expanded; }
    bool stacked() const { return m_stacked; }

    void setSearch(const QString &text);
    void toggleGroup(const QString &key);
    void toggleAllGroups();
    void openAddMatieres();
    void openCompetences(const MatiereClasse &matiere);
    void openCompetenceList(const MatiereClasse &matiere);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader();
    SectionCard *buildSubjectsCard();
    SectionCard *buildInfoCard();
    SectionCard *buildActionsCard();
    void rebuildSubjects();
    void refreshFigures();
    void refreshPermissions();
    void goBack();
    void applyStyle();

    ClasseDetailController &m_controller;
    QVBoxLayout *m_page = nullptr;
    QBoxLayout *m_arrangement = nullptr;
    QVBoxLayout *m_side = nullptr;
    SectionCard *m_subjectsCard = nullptr;
    SectionCard *m_infoCard = nullptr;
    SectionCard *m_actionsCard = nullptr;
    QLabel *m_headerCount = nullptr;
    QWidget *m_figures = nullptr;
    QPushButton *m_add = nullptr;
    QLabel *m_loading = nullptr;
    StateView *m_empty = nullptr;
    QWidget *m_toolbar = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_foldAll = nullptr;
    QWidget *m_groups = nullptr;
    QVBoxLayout *m_groupsLayout = nullptr;
    QWidget *m_noResults = nullptr;
    QPushButton *m_timetable = nullptr;
    QPushButton *m_delete = nullptr;
    QSet<QString> m_expanded;
    QStringList m_shownKeys;
    QHash<qint64, QPair<bool, bool>> m_folds;
    bool m_sessionsInitialized = false;
    bool m_loadedOnce = false;
    bool m_stacked = true;
};

} // namespace app
