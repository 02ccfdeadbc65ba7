#pragma once

#include "app/shell/kit/ui_port.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariantList>

#include <chrono>
#include <functional>

#include <optional>

namespace testsupport {

// The screen as a test sees it: what was shown, asked and opened, with
// scripted answers for questions, files and dialogs. Installed for its life;
// the port installed before comes back after it.
class FakeUiPort : public app::UiPort {
public:
    FakeUiPort() : m_previous(installed()) { install(this); }
    ~FakeUiPort() override
    {
        if (installed() != this)
            return;
        uninstall(this);
        if (m_previous)
            install(m_previous);
    }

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
    // The labels of the actions offered with notices, and the last action.
    QStringList actionLabels;
    std::function<void()> lastAction;
    void notifyWithAction(const QString &message, const QString &title, app::WriteOutcome::Tone tone,
                          const QString &actionLabel, std::function<void()> action) override
    {
        notices.append({message, title, tone});
        actionLabels << actionLabel;
        lastAction = std::move(action);
    }
    QCoro::Task<bool> confirm(QString title, QString, QString, QString) override
    {
        confirmations << title;
        co_return confirmAnswer;
    }
    void navigate(const QString &route, const QVariant &arguments) override
    {
        routes << route;
        routeArguments << arguments;
    }
    // The arguments of each route opened, and the result the routes opened
    // for one are closed with.
    QVariantList routeArguments;
    QVariant routeResult;
    QCoro::Task<QVariant> navigateForResult(QString route, QVariant arguments) override
    {
        navigate(route, arguments);
        QVariant answer = routeResult;
        co_return answer;
    }
    // The durations of the notices shown for a set time, in order.
    QList<std::chrono::milliseconds> noticeDurations;
    void notifyFor(const QString &message, const QString &title, app::WriteOutcome::Tone tone,
                   std::chrono::milliseconds duration) override
    {
        notices.append({message, title, tone});
        noticeDurations << duration;
    }
    void replaceAll(const QString &route, const QVariant &) override { routes << QStringLiteral("replaceAll:") + route; }
    void replace(const QString &route, const QVariant &) override { routes << QStringLiteral("replace:") + route; }
    void back(const QVariant &) override { routes << QStringLiteral("back"); }
    // The answers are copied first: a member given to co_return would be
    // moved from.
    QCoro::Task<std::optional<QString>> pickFile(QString, QStringList) override
    {
        std::optional<QString> answer = pickedFile;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> saveFile(QString name, QByteArray data) override
    {
        savedFiles.append({name, data});
        co_return name;
    }
    QVariantList dialogArguments;
    // When set, answers the dialogs in place of `dialogAnswer`.
    std::function<QCoro::Task<QVariant>(QString name, QVariant arguments)> dialogHandler;
    QCoro::Task<QVariant> openDialog(QString name, QVariant arguments) override
    {
        dialogs << name;
        dialogArguments << arguments;
        if (dialogHandler) {
            const QVariant answer = co_await dialogHandler(name, arguments);
            co_return answer;
        }
        QVariant answer = dialogAnswer;
        co_return answer;
    }

private:
    app::UiPort *m_previous = nullptr;
};

} // namespace testsupport
