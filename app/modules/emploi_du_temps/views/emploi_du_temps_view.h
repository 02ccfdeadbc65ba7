#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace app {

class ClasseSelector;
class EmploiDuTempsController;
class EmploiPageHeader;
class WeekGrid;

// The timetable screen: the page header, the red error banner, then either
// the invitation to choose a class, the loading indicator or the week grid
// in its card, and the button that adds a course. In a page the frame
// holds the add button (`takeAddButton`); in a dialog (one teacher's
// timetable) the screen has its own bar with the teacher's name and a
// close button. It uses the controller registered under `controllerTag`
// (none: the route's), and selects, once after it is first shown, the
// teacher it was given or the class or teacher the route names.
class EmploiDuTempsView : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        bool inDialog = false;
        QString controllerTag;
        std::optional<qint64> enseignantId;
        std::optional<QString> enseignantNom;
    };

    explicit EmploiDuTempsView(Options options, QWidget *parent = nullptr);
    // Over a given controller (tests, or a caller holding it).
    EmploiDuTempsView(EmploiDuTempsController &controller, Options options, QWidget *parent = nullptr);

    // The controller the options name; null when none is registered.
    static EmploiDuTempsController *controllerFor(const QString &tag);
    // The course form's dialog, opened through the UI port.
    static void registerDialogs();

    EmploiDuTempsController *controller() const { return m_controller; }
    // "selector", "loading", "grid", or "locked" without the view right.
    QString mainShown() const;
    EmploiPageHeader *header() const { return m_header; }
    ClasseSelector *selector() const { return m_selector; }
    WeekGrid *grid() const { return m_grid; }
    QLabel *errorBanner() const { return m_error; }
    QPushButton *addButton() const { return m_add; }
    // The page's frame takes the add button over.
    QPushButton *takeAddButton();
    QLabel *dialogTitle() const { return m_dialogTitle; }
    QToolButton *closeButton() const { return m_close; }
    bool firstSelectionDone() const { return m_firstSelectionDone; }
    // The first selection as it runs once the screen is shown.
    void runFirstSelection();

Q_SIGNALS:
    // The dialog's close button.
    void closeRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void refreshMain();
    void refreshError();
    void refreshAddButton();
    void placeAddButton();
    void applyStyle();

    Options m_options;
    EmploiDuTempsController *m_controller = nullptr;
    bool m_firstSelectionDone = false;
    bool m_firstSelectionScheduled = false;
    bool m_addTaken = false;
    QLabel *m_dialogTitle = nullptr;
    QToolButton *m_close = nullptr;
    EmploiPageHeader *m_header = nullptr;
    QLabel *m_error = nullptr;
    QStackedWidget *m_main = nullptr;
    ClasseSelector *m_selector = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_gridCard = nullptr;
    WeekGrid *m_grid = nullptr;
    QWidget *m_locked = nullptr;
    QPushButton *m_add = nullptr;
};

} // namespace app
