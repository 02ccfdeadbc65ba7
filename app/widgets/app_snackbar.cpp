/*
 * Shows a message bar as a child of its host and keeps it along the host's bottom edge. The
 * constructor builds the labels, starts watching the host's events and places the bar. Placement
 * runs again when the host is resized or gains a child, and when an action button makes the bar
 * taller.
 */
#include "app/widgets/app_snackbar.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

AppSnackbar::AppSnackbar(const QString &message, const QString &title, const QColor &background, QWidget *host)
    : QFrame(host)
    , m_message(message)
    , m_title(title)
    , m_background(background)
{
    setObjectName(QStringLiteral("app_snackbar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QFrame#app_snackbar { background: %1; border-radius: 4px; }"
                                 "QLabel { color: white; background: transparent; }")
                      .arg(background.name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(2);
    if (!title.isEmpty()) {
        auto *titleLabel = new QLabel(title, this);
        titleLabel->setObjectName(QStringLiteral("snackbar_title"));
        QFont font = titleLabel->font();
        font.setWeight(QFont::DemiBold);
        titleLabel->setFont(font);
        titleLabel->setWordWrap(true);
        column->addWidget(titleLabel);
    }
    auto *messageLabel = new QLabel(message, this);
    messageLabel->setObjectName(QStringLiteral("snackbar_message"));
    messageLabel->setWordWrap(true);
    column->addWidget(messageLabel);
    // The host must not be null, since it is used here without a check.
    host->installEventFilter(this);
    place();
}

void AppSnackbar::place()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    const int width = std::max(0, host->width() - 2 * kMargin);
    // Wrapped labels get taller as the bar gets narrower, so the height has to be worked out from
    // the width.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    // In a host 600 high, a bar of 50 sits at 600 - 50 - 12 = 538. In a host too short for it, the
    // top stays at 0.
    setGeometry(kMargin, std::max(0, host->height() - height - kMargin), width, height);
    raise();
}

void AppSnackbar::setAction(const QString &label, std::function<void()> onPressed)
{
    auto *button = new QPushButton(label, this);
    button->setObjectName(QStringLiteral("snackbar_action"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton{color:white;font-weight:bold;border:none;background:transparent;}"));
    layout()->addWidget(button);
    // The layout finds the button by searching its items, so this has to follow addWidget.
    layout()->setAlignment(button, Qt::AlignRight);
    connect(button, &QPushButton::clicked, this, [this, onPressed]() {
        // Deletion waits for the event loop, so the bar and the captured callback still exist
        // while onPressed runs.
        deleteLater();
        if (onPressed)
            onPressed();
    });
    place();
}

bool AppSnackbar::eventFilter(QObject *watched, QEvent *event)
{
    // A new child of the host is stacked on top, so ChildAdded also leads to place(), whose
    // raise() brings the bar back to the front.
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        place();
    return QFrame::eventFilter(watched, event);
}

} // namespace app
