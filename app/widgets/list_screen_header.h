#pragma once

#include <QFrame>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace app {

// The band at the top of a list screen, on the accent colour: the screen's
// icon, its title over a count line, then the layout switch, refresh and
// add buttons. Its widgets are named after `prefix` ("sections" gives
// "sections_header", "sections_title", "sections_count", "sections_layout",
// "sections_refresh", "sections_add"); it styles itself.
class ListScreenHeader : public QFrame
{
    Q_OBJECT
public:
    struct Texts
    {
        QString prefix;
        QString icon;
        QString title;
        QString refreshTip;
        QString add;
        // The accent fading to its muted tone, corner to corner.
        bool gradient = false;
    };

    explicit ListScreenHeader(Texts texts, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *countLabel() const { return m_count; }
    QToolButton *layoutButton() const { return m_layout; }
    QToolButton *refreshButton() const { return m_refresh; }
    QPushButton *addButton() const { return m_add; }

private:
    void applyStyle();

    QString m_prefix;
    bool m_gradient = false;
    QLabel *m_title = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_layout = nullptr;
    QToolButton *m_refresh = nullptr;
    QPushButton *m_add = nullptr;
};

} // namespace app
