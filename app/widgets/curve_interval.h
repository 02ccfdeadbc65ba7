#pragma once

#include <QEasingCurve>

#include <algorithm>

namespace app {

// A curve applied over part of an animation's run: 0 before `begin`, 1
// after `end`, the curve in between.
struct CurveInterval {
    double begin = 0.0;
    double end = 1.0;
    QEasingCurve curve = QEasingCurve(QEasingCurve::Linear);

    double transform(double t) const
    {
        const double span = end - begin;
        const double local = span <= 0.0 ? (t >= end ? 1.0 : 0.0) : std::clamp((t - begin) / span, 0.0, 1.0);
        return curve.valueForProgress(local);
    }
};

} // namespace app
