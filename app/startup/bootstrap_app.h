#pragma once

#include <QWidget>

namespace app {

// The start-up screen: the brand gradient, the product name, a progress
// indicator and "Démarrage…". It has no controls.
class BootstrapApp : public QWidget {
    Q_OBJECT
public:
    explicit BootstrapApp(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The start-up error screen, with "Redémarrer" to run the start-up again.
class ErrorApp : public QWidget {
    Q_OBJECT
public:
    explicit ErrorApp(const QString &error, QWidget *parent = nullptr);

Q_SIGNALS:
    void restartRequested();
};

} // namespace app
