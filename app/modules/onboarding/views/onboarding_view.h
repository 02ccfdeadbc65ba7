/*
 * Declares the screen that presents the slides and forwards user input to an OnboardingController.
 * The view keeps only widgets and gesture state; page, progress and completion are read from the
 * controller whenever it refreshes or paints.
 */
#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVariantAnimation;

namespace app {

class OnboardingController;

// "/onboarding": story-style progress bars, the top bar (back, badge,
// "Passer"), the slide and the bottom controls. Holding the pointer down
// freezes the slide.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    struct Slide {
        QString icon;
        QString badge;
        QString title;
        QString text;
        QStringList highlights;
        QColor colour;
    };
    static const QList<Slide> &slides();
    static constexpr int kLongPressMs = 500;

    // Without a controller, the one in the service registry is used.
    explicit OnboardingView(OnboardingController *controller = nullptr, QWidget *parent = nullptr);
    ~OnboardingView() override;

    // Follows the live height, so it can differ from m_compactBuilt until the pages are rebuilt.
    bool isCompact() const { return height() < 720; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *skipButton() const { return m_skip; }
    QPushButton *continueButton() const { return m_continue; }
    QPushButton *loginButton() const { return m_login; }
    QPushButton *homeButton() const { return m_home; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void rebuildPages();
    void holdStarted();
    void holdEnded();

    // Not deleted by the view.
    OnboardingController *m_controller;
    QWidget *m_bars;
    QPushButton *m_back;
    QLabel *m_badge;
    QPushButton *m_skip;
    QStackedWidget *m_pages;
    QWidget *m_dots;
    // In page order.
    QList<QPushButton *> m_dotButtons;
    QPushButton *m_continue;
    QPushButton *m_login;
    QPushButton *m_home;
    QTimer *m_holdTimer;
    QVariantAnimation *m_orbs;
    // True from the moment a hold pauses autoplay until the release.
    bool m_heldPaused = false;
    bool m_compactBuilt = false;
    // Global position of the latest press, from which a swipe is measured.
    QPoint m_pressAt;
};

} // namespace app
