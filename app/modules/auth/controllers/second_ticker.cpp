/*
 * Owns a repeating QTimer set to 1000 ms and forwards its timeout as `ticked`, the signal
 * `tickNow` also raises without the timer.
 */
#include "app/modules/auth/controllers/second_ticker.h"

#include <QTimer>

namespace app {

SecondTicker::SecondTicker(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &SecondTicker::ticked);
}

void SecondTicker::start()
{
    m_timer->start();
}

void SecondTicker::stop()
{
    m_timer->stop();
}

bool SecondTicker::isActive() const
{
    return m_timer->isActive();
}

} // namespace app
