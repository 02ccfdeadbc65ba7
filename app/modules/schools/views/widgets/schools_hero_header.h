#pragma once

#include <QFrame>
#include <QPointer>

#include <functional>

class QLabel;
class QToolButton;

namespace app {

class SchoolsController;

// The banner of the establishments screen: title, subtitle, the number of
// establishments the filters let through, the add action (only while the
// create right holds) and the refresh, which shows that it runs and takes
// no second tap meanwhile.
class SchoolsHeroHeader : public QFrame
{
    Q_OBJECT
public:
    SchoolsHeroHeader(SchoolsController &controller, bool compact, std::function<void()> add,
                      QWidget *parent = nullptr);

    QLabel *countLabel() const { return m_count; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *refreshButton() const { return m_refresh; }
    bool refreshing() const { return m_refreshing; }
    // What a tap on refresh does.
    void handleRefresh();

private:
    void refresh();

    QPointer<SchoolsController> m_controller;
    QLabel *m_count = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_refresh = nullptr;
    bool m_refreshing = false;
};

} // namespace app
