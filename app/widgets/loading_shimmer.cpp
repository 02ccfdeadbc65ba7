/*
 * Lays a shimmer effect over the child while loading and moves its band from a repeating
 * controller. setLoading starts or ends the two together, and the effect pointer doubles as the
 * state that bandPosition and isMasked report.
 */
#include "app/widgets/loading_shimmer.h"

#include "app/widgets/animation_controller.h"
#include "app/widgets/shimmer_effect.h"

#include <QEasingCurve>
#include <QVBoxLayout>

namespace app {

LoadingShimmer::LoadingShimmer(QWidget *child, bool isLoading, const QColor &baseColor, const QColor &highlightColor,
                               QWidget *parent, AnimationClock *clock)
    : QWidget(parent)
    , m_child(child)
    , m_base(baseColor)
    , m_highlight(highlightColor)
    , m_controller(new AnimationController(1500, this, clock))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_child)
        layout->addWidget(m_child);
    // Stretches the eased progress from 0..1 to −1..2: half way gives −1 + 3 × 0.5 = 0.5. A tick
    // that arrives without an effect is ignored.
    connect(m_controller, &AnimationController::valueChanged, this, [this](double t) {
        if (m_effect)
            m_effect->setPosition(-1.0 + 3.0 * QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(t));
    });
    setLoading(isLoading);
}

void LoadingShimmer::setLoading(bool loading)
{
    // Returns early only when both the flag and the effect already match the request; otherwise
    // the sweep starts again from its beginning.
    if (loading == m_loading && (loading == bool(m_effect)))
        return;
    m_loading = loading;
    if (loading) {
        if (m_child && !m_effect) {
            m_effect = new ShimmerEffect(m_base, m_highlight, m_child);
            m_child->setGraphicsEffect(m_effect);
        }
        m_controller->reset();
        m_controller->repeat(false);
    } else {
        m_controller->stop();
        if (m_child)
            m_child->setGraphicsEffect(nullptr); // deletes the effect
    }
}

double LoadingShimmer::bandPosition() const
{
    return m_effect ? m_effect->position() : -1.0;
}

bool LoadingShimmer::isMasked() const
{
    return m_effect != nullptr;
}

} // namespace app
