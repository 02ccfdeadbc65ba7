// Entry of the application module, called by the engine on the UI thread.
#include "engine/app_entry.h"
#include "engine/engine.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace {

QWidget *buildRoot()
{
    auto *root = new QWidget();
    root->setObjectName(QStringLiteral("appRoot"));
    auto *layout = new QVBoxLayout(root);
    auto *title = new QLabel(QStringLiteral("Tavelo"), root);
    title->setObjectName(QStringLiteral("appTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSize(28);
    font.setBold(true);
    title->setFont(font);
    layout->addStretch();
    layout->addWidget(title);
    layout->addStretch();
    return root;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void tavelo_app_main(int argc, const char *const *argv)
{
    (void)argc;
    (void)argv;
    engine::runApp(buildRoot());
}
