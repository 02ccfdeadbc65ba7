#pragma once

#include <QObject>

class QTimer;

namespace app {

// A one-second beat for the countdowns of the account screens. Tests drive
// their own instance with `tickNow` instead of waiting.
class SecondTicker : public QObject {
    Q_OBJECT
public:
    explicit SecondTicker(QObject *parent = nullptr);

    // Restarts the beat; the first tick comes one second later.
    virtual void start();
    virtual void stop();
    virtual bool isActive() const;
    void tickNow() { Q_EMIT ticked(); }

Q_SIGNALS:
    void ticked();

private:
    QTimer *m_timer;
};

// A ticker that only ticks when told to.
class ManualTicker : public SecondTicker {
    Q_OBJECT
public:
    using SecondTicker::SecondTicker;
    void start() override { m_active = true; }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

private:
    bool m_active = false;
};

} // namespace app
