#pragma once

#include "app/shell/kit/ui_port.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <optional>

namespace testsupport {

// The screen as a test sees it: what was shown, asked and opened, with
// scripted answers for questions, files and dialogs. Installed for its life.
class FakeUiPort : public app::UiPort {
public:
    FakeUiPort() { install(this); }
    ~FakeUiPort() override { uninstall(this); }

    struct Notice {
        QString message;
        QString title;
        app::WriteOutcome::Tone tone;
    };
    QList<Notice> notices;
    QStringList routes;
    QStringList confirmations;
    bool confirmAnswer = true;
    std::optional<QString> pickedFile;
    QList<QPair<QString, QByteArray>> savedFiles;
    QStringList dialogs;
    QVariant dialogAnswer;

    void notify(const QString &message, const QString &title, app::WriteOutcome::Tone tone) override
    {
        notices.append({message, title, tone});
    }
    QCoro::Task<bool> confirm(QString title, QString, QString, QString) override
    {
        confirmations << title;
        co_return confirmAnswer;
    }
    void navigate(const QString &route, const QVariant &) override { routes << route; }
    void replaceAll(const QString &route) override { routes << QStringLiteral("replaceAll:") + route; }
    void back(const QVariant &) override { routes << QStringLiteral("back"); }
    QCoro::Task<std::optional<QString>> pickFile(QString, QStringList) override { co_return pickedFile; }
    QCoro::Task<std::optional<QString>> saveFile(QString name, QByteArray data) override
    {
        savedFiles.append({name, data});
        co_return name;
    }
    QCoro::Task<QVariant> openDialog(QString name, QVariant) override
    {
        dialogs << name;
        co_return dialogAnswer;
    }
};

} // namespace testsupport
