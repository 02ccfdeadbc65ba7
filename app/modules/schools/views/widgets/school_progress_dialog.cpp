/*
 * Shows a wait card on a WindowOverlay and takes it down again. open() finds the window, creates
 * the overlay, makes the card its child and returns the card. close() goes the other way, from the
 * card to its overlay. Callers hold the card in a QPointer, which close() empties.
 */
#include "app/modules/schools/views/widgets/school_progress_dialog.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/widgets/window_overlay.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace app {

SchoolProgressDialog::SchoolProgressDialog(const QString &text, WindowOverlay *overlay)
    : QFrame(overlay)
    , m_overlay(overlay)
{
    setObjectName(QStringLiteral("school_progress_dialog"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("QFrame#school_progress_dialog"),
                            QStringLiteral("background:{card};border-radius:{radius.xl};"))
                      .build());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    auto *bar = new QProgressBar(this);
    // An equal minimum and maximum puts QProgressBar in its busy state, for a wait whose length is
    // not known.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(6);
    column->addWidget(bar);
    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("school_progress_text"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textPrimary};")));
    column->addWidget(label);
}

SchoolProgressDialog *SchoolProgressDialog::open(const QString &text, QWidget *host)
{
    QWidget *window = host ? host->window() : WindowOverlay::defaultHost();
    if (!window)
        return nullptr;
    auto *overlay = new WindowOverlay(window, WindowOverlay::Kind::Dialog, ThemeTokens::current().barrier, false);
    overlay->setObjectName(QStringLiteral("school_progress_overlay"));
    auto *dialog = new SchoolProgressDialog(text, overlay);
    // A window 1000 wide gives min(280, 968) = 280 and x = 360; one 300 wide gives 268, which
    // leaves 16 on each side.
    overlay->setPlacement([dialog](const QSize &size) {
        const int width = std::min(280, size.width() - 32);
        const int height = dialog->sizeHint().height();
        dialog->setGeometry((size.width() - width) / 2, (size.height() - height) / 2, width, height);
    });
    overlay->show();
    dialog->show();
    return dialog;
}

void SchoolProgressDialog::close(QPointer<SchoolProgressDialog> &dialog)
{
    // The QPointer is null once the card has been destroyed, and isClosed() keeps a second close
    // from reaching closeWith().
    if (dialog && dialog->m_overlay && !dialog->m_overlay->isClosed())
        dialog->m_overlay->closeWith();
    dialog = nullptr;
}

} // namespace app
