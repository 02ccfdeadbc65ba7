/*
 * Declares a chart card whose public constructor delegates to a private one, with Parts carrying
 * the ready-made widgets between them. The accessors give out pointers to widgets and controllers
 * that the card keeps using.
 */
#pragma once

#include "app/widgets/animated_wrapper.h"

#include <QColor>
#include <QIcon>
#include <QStringList>

#include <functional>

class QLabel;
class QScrollArea;
class QToolButton;

namespace app {

class AnimationController;

// A titled card that slides and fades in and holds any chart: an accent
// bar, an optional icon tile, the title and an optional menu.
class ModernChartContainer : public AnimatedWrapper {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QStringList menuItems;
        // Receives the text of the chosen item, so two items with equal text cannot be told apart.
        std::function<void(const QString &)> onMenuSelected;
        QColor color = QColor(0x1A, 0x52, 0x76);
        QIcon icon;
        int index = 0;
    };

    ModernChartContainer(QWidget *chart, Options options, QWidget *parent = nullptr, AnimationClock *clock = nullptr);

    // Staggers cards by their index: 0 starts after 120 ms, 1 after 210 and 2 after 300.
    int startDelayMs() const { return m_options.index * 90 + 120; }
    bool hasIconTile() const;
    bool hasMenuButton() const;
    QToolButton *menuButton() const { return m_menuButton; }
    QScrollArea *body() const { return m_body; }
    AnimationController *slideController() const { return m_slide; }
    AnimationController *fadeController() const { return m_fade; }

protected:
    void firstShown() override;

private:
    // Plain pointers that own nothing; menuButton and iconTile are null when the options do not
    // call for them.
    struct Parts {
        QWidget *card = nullptr;
        QToolButton *menuButton = nullptr;
        QScrollArea *body = nullptr;
        QLabel *iconTile = nullptr;
    };
    ModernChartContainer(Parts parts, Options options, QWidget *parent, AnimationClock *clock);
    static Parts makeCard(QWidget *chart, const Options &options);
    void apply();

    Options m_options;
    QToolButton *m_menuButton = nullptr;
    QScrollArea *m_body = nullptr;
    QLabel *m_iconTile = nullptr;
    AnimationController *m_slide;
    AnimationController *m_fade;
};

} // namespace app
