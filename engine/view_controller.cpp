/*
 * Shows the application's root widget in a view, counts the painted frames and reports them to the
 * engine. ViewController builds the view, hands it to the engine and then calls run(); the root
 * arrives later through setRoot(). A drawFrame() before that is remembered and carried out on
 * arrival. On-screen and in-memory drawing both end in paintEvent(), where the frame is counted.
 */
#include "engine/view_controller.h"

#include "engine/startup_marks.h"

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QStackedLayout>

#include <iostream>

namespace engine {

EngineView::EngineView(Engine *engine, QWidget *parent)
    : QWidget(parent)
    , m_engine(engine)
{
    setObjectName(QStringLiteral("engineView"));
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QStackedLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void EngineView::setRoot(QWidget *root)
{
    auto *stack = static_cast<QStackedLayout *>(layout());
    if (m_root) {
        stack->removeWidget(m_root);
        // Deferred, because the call may come from the old root's own event handling.
        m_root->deleteLater();
    }
    m_root = root;
    if (root) {
        stack->addWidget(root);
        stack->setCurrentWidget(root);
        if (m_redrawWanted)
            drawFrame();
    }
}

void EngineView::drawFrame()
{
    if (!m_root) {
        // Nothing to show yet: the frame is drawn once the content arrives.
        m_redrawWanted = true;
        return;
    }
    m_redrawWanted = false;
    if (isVisible()) {
        repaint();
        return;
    }
    // Not on screen yet (the host reveals its window after this frame):
    // draw into memory, which runs the same painting as on screen.
    if (layout())
        layout()->activate();
    // At least 1 by 1, since a painter cannot draw on an empty image.
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    render(&image);
}

void EngineView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // Without content no frame counts, and the engine's next-frame callback stays pending.
    if (!m_root)
        return;
    ++m_frames;
    markStartup(QStringLiteral("first_frame"));
    if (m_engine)
        m_engine->frameDrawn();
}

ViewController::ViewController(int width, int height, std::unique_ptr<Engine> engine)
    : m_engine(std::move(engine))
{
    if (m_engine) {
        m_view = std::make_unique<EngineView>(m_engine.get());
        m_view->resize(std::max(width, 1), std::max(height, 1));
        // The view must be known before the entry runs, as runApp() fails without one.
        m_engine->setView(m_view.get());
        if (!m_engine->run()) {
            m_engine->setView(nullptr);
            m_view.reset();
        }
    }
    if (!m_view)
        std::cerr << "Failed to create view controller." << std::endl;
}

ViewController::~ViewController()
{
    // The view goes first, while the engine it points to still exists.
    m_view.reset();
    m_engine.reset();
}

std::optional<std::intptr_t> ViewController::handleTopLevelWindowProc(void *, unsigned, std::uintptr_t,
                                                                       std::intptr_t)
{
    return std::nullopt;
}

void ViewController::forceRedraw()
{
    if (m_view)
        m_view->drawFrame();
}

} // namespace engine
