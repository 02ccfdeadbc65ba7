/*
 * Builds the two full-window screens of the start-up: one shown while it runs, one shown when it
 * fails. Both are assembled entirely in their constructors from child widgets that Qt's parent
 * ownership frees with the screen. Their wording is French text written here, so neither depends
 * on a translation lookup. The waiting screen paints its own gradient behind the children, and the
 * error screen reports a click on its button through restartRequested() and does nothing else with
 * it.
 */
#include "app/startup/bootstrap_app.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace app {

BootstrapApp::BootstrapApp(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("bootstrapPage"));
    auto *layout = new QVBoxLayout(this);
    // Aligning the layout itself keeps the whole stack at its preferred size in the middle of the
    // window, instead of spreading the widgets over its full height.
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(16);

    auto *name = new QLabel(QStringLiteral("Tavelo"), this);
    name->setObjectName(QStringLiteral("bootstrapTitle"));
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(QStringLiteral("color: white; font-size: 28pt; font-weight: bold;"));

    // A busy indicator: a bar with no range keeps moving while the phases run.
    auto *progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("bootstrapProgress"));
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    // The height of 6 goes with the 3px radius in the style sheet below: half the height rounds
    // the ends of the track completely.
    progress->setFixedSize(160, 6);
    progress->setStyleSheet(QStringLiteral("QProgressBar { background: rgba(255,255,255,60); border: none; "
                                           "border-radius: 3px; } QProgressBar::chunk { background: white; }"));

    auto *text = new QLabel(QStringLiteral("Démarrage…"), this);
    text->setObjectName(QStringLiteral("bootstrapText"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: rgba(255,255,255,200); font-size: 14pt;"));

    layout->addWidget(name, 0, Qt::AlignHCenter);
    layout->addWidget(progress, 0, Qt::AlignHCenter);
    layout->addWidget(text, 0, Qt::AlignHCenter);
}

void BootstrapApp::paintEvent(QPaintEvent *)
{
    // The gradient is made anew from the current rect at each paint, so its corners follow a
    // resize. The labels set no background of their own and the bar's track is translucent, which
    // lets the gradient show through.
    QPainter painter(this);
    // Diagonal: primary blue at the top right, green at the bottom left.
    QLinearGradient gradient(rect().topRight(), rect().bottomLeft());
    gradient.setColorAt(0.0, QColor(0x1A, 0x52, 0x76));
    gradient.setColorAt(1.0, QColor(0x2E, 0xCC, 0x71));
    painter.fillRect(rect(), gradient);
}

ErrorApp::ErrorApp(const QString &error, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("startupErrorPage"));
    // Without this a child widget does not paint the Window colour set in the palette below, and
    // the parent's background would show instead.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xFF, 0xEB, 0xEE));
    setPalette(p);

    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(16);

    auto *icon = new QLabel(this);
    // The icon comes from the platform style, so this screen needs no image resource to load after
    // a failed start.
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(80, 80));
    icon->setAlignment(Qt::AlignCenter);

    auto *title = new QLabel(QStringLiteral("Erreur de démarrage"), this);
    title->setObjectName(QStringLiteral("startupErrorTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: #B71C1C; font-size: 24pt; font-weight: bold;"));

    auto *text = new QLabel(QStringLiteral("L'application a rencontré une erreur critique lors du démarrage."), this);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("font-size: 16pt;"));

    auto *box = new QLabel(error, this);
    box->setObjectName(QStringLiteral("startupErrorText"));
    box->setWordWrap(true);
    // Lets the user select the error text and copy it into a report.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setStyleSheet(QStringLiteral("background: #FFCDD2; border-radius: 8px; padding: 12px; "
                                      "font-family: monospace; font-size: 12pt;"));

    auto *restart = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Redémarrer"),
                                    this);
    restart->setObjectName(QStringLiteral("startupRestartButton"));
    restart->setStyleSheet(QStringLiteral("QPushButton { background: #E74C3C; color: white; padding: 12px 24px; "
                                          "border-radius: 10px; }"));
    // Signal to signal: whoever owns this screen has to connect to restartRequested() and run the
    // start-up again.
    connect(restart, &QPushButton::clicked, this, &ErrorApp::restartRequested);

    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addWidget(box);
    // The alignment keeps the button at its own width, while the labels above, added without one,
    // take the width of the column.
    layout->addWidget(restart, 0, Qt::AlignHCenter);
}

} // namespace app
