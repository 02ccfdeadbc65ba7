#pragma once

// When requests reach the fake back end, in milliseconds on one clock that
// the test also reads when it acts (a keystroke, a click). A pause the
// program must keep before asking is checked as a lower bound on these
// times, which a loaded machine can only lengthen, instead of as "nothing
// yet after N ms", which a loaded machine breaks.
#include "tests/support/fake_backend.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>

namespace testsupport {

class RequestClock {
public:
    RequestClock(FakeBackend &backend, QString method, QString route)
        : m_method(std::move(method))
        , m_route(std::move(route))
    {
        m_clock.start();
        QObject::connect(&backend, &FakeBackend::requestReceived, &m_context, [this](const RecordedRequest &request) {
            if (request.method == m_method && request.route == m_route)
                m_arrivals << Arrival{m_clock.elapsed(), request};
        });
    }

    struct Arrival {
        qint64 atMs;
        RecordedRequest request;
    };

    // Now, on the clock of the arrivals.
    qint64 now() const { return m_clock.elapsed(); }
    const QList<Arrival> &arrivals() const { return m_arrivals; }
    int count() const { return int(m_arrivals.size()); }
    void clear() { m_arrivals.clear(); }

private:
    QString m_method;
    QString m_route;
    QElapsedTimer m_clock;
    QList<Arrival> m_arrivals;
    // Disconnects the back end when the clock goes.
    QObject m_context;
};

} // namespace testsupport
