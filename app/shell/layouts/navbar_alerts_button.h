#pragma once

#include <QColor>
#include <QPointer>
#include <QToolButton>

class QMenu;

namespace app {

class IncompleteDossierAlerts;
class JwtApiService;
class Router;

// The bell of the application bar: a red badge with the number of
// incomplete student files; its menu leads to the filtered student list.
class NavbarAlertsButton : public QToolButton {
    Q_OBJECT
public:
    NavbarAlertsButton(const QColor &color, JwtApiService *session, QWidget *parent = nullptr);

    // "" for 0 or less, the number up to 99, then "99+".
    static QString badgeText(int count);
    int alertCount() const;
    // Builds the alerts menu (and starts the forced reload).
    QMenu *buildMenu();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openMenu();

    QColor m_color;
    QPointer<JwtApiService> m_session;
    QPointer<IncompleteDossierAlerts> m_alerts;
};

} // namespace app
