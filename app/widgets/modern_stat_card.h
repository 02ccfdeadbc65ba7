#pragma once

#include "app/widgets/animated_wrapper.h"

#include <QColor>
#include <QIcon>
#include <QList>

#include <functional>
#include <optional>

namespace app {

class AnimationController;
class CountingNumberAnimation;

// One key figure of a dashboard on a gradient card; a whole-number figure
// counts up to its value.
class ModernStatCard : public AnimatedWrapper {
    Q_OBJECT
public:
    enum class SizeClass { Compact, Medium, Large };
    struct Sizes {
        int icon, title, figure, subtitle, insetH, insetV, tileInset, gap;
    };
    struct Options {
        QString title;
        QString value;
        QIcon icon;
        QList<QColor> gradientColors{QColor(0x1A, 0x52, 0x76)};
        std::function<void()> onTap;
        std::optional<QString> subtitle;
        int delayMs = 0;
    };

    explicit ModernStatCard(Options options, QWidget *parent = nullptr, AnimationClock *clock = nullptr);

    // Compact below 600, large at exactly 600 and above 1024, medium between.
    static SizeClass sizeClass(double windowWidth);
    static Sizes sizes(SizeClass sizeClass);
    // The whole number formed by the value's digits and minus signs; none
    // when that is not a number.
    static std::optional<qint64> parseFigure(const QString &value);

    const Options &options() const { return m_options; }
    // A new figure, counted on from the number on screen.
    void setValue(const QString &value);
    CountingNumberAnimation *counter() const { return m_counter; }
    QString figureText() const;
    AnimationController *entranceController() const { return m_entrance; }

protected:
    void firstShown() override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Parts;
    ModernStatCard(Parts *parts, Options options, QWidget *parent, AnimationClock *clock);
    static Parts *build(const Options &options, AnimationClock *clock);
    void apply();

    Options m_options;
    CountingNumberAnimation *m_counter = nullptr;
    class QLabel *m_figureLabel = nullptr;
    QWidget *m_tile = nullptr;
    AnimationController *m_entrance;
    AnimationController *m_tilePop;
};

} // namespace app
