#pragma once

#include "engine/engine.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

namespace engine {

// The surface the application draws into. It counts a frame only once the
// application has given it content, so "first frame" means the first frame
// of the application, as the host expects when it reveals its window.
class TAVELO_ENGINE_EXPORT EngineView : public QWidget {
    Q_OBJECT
public:
    explicit EngineView(Engine *engine, QWidget *parent = nullptr);

    void setRoot(QWidget *root);
    QWidget *root() const { return m_root; }
    int framesDrawn() const { return m_frames; }

    // Draws a frame now, also while the view is not on screen.
    void drawFrame();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<Engine> m_engine;
    QPointer<QWidget> m_root;
    bool m_redrawWanted = false;
    int m_frames = 0;
};

// Owns an engine and the view it draws into.
class TAVELO_ENGINE_EXPORT ViewController {
public:
    // Width and height in physical pixels. Takes ownership of the engine.
    // Without an engine, or when the engine cannot run, the controller has no
    // view and "Failed to create view controller." is written to standard error.
    ViewController(int width, int height, std::unique_ptr<Engine> engine);
    ~ViewController();

    ViewController(const ViewController &) = delete;
    ViewController &operator=(const ViewController &) = delete;

    Engine *engine() const { return m_engine.get(); }
    EngineView *view() const { return m_view.get(); }

    // The engine may claim a top-level window message; it claims none here.
    std::optional<std::intptr_t> handleTopLevelWindowProc(void *window, unsigned message,
                                                          std::uintptr_t wparam, std::intptr_t lparam);
    void forceRedraw();

private:
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<EngineView> m_view;
};

} // namespace engine
