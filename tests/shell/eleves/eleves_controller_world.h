#pragma once

// What the students list controller's tests share: a stand-in for the
// students service whose answers are scripted and can be held back, and a
// stand-in for the enrolment side.
#include "tests/support/fake_ui_port.h"

#include "app/modules/eleves/controllers/eleve_api_controller.h"
#include "app/modules/eleves/controllers/eleve_list_source.h"
#include "app/services/eleves/eleve_inscription_port.h"

#include <QCoroSignal>
#include <QElapsedTimer>
#include <QObject>
#include <QVariantList>

#include <memory>
#include <stdexcept>

namespace elevesctl {

// (A member given to co_return would be moved from: answers are copied
// first.)

// Opened once by the test: every answer waiting on it goes.
class AnswerGate : public QObject
{
    Q_OBJECT
public:
    bool closed = false;
    void open()
    {
        closed = false;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

inline QVariantMap studentMap(qint64 id, const QString &nom, bool inscrit = true, qint64 parentId = 40,
                              const QString &photo = QStringLiteral("photos/p.jpg"))
{
    QVariantMap m{{"id", id},
                  {"uuid", QStringLiteral("el-%1").arg(id)},
                  {"matricule", QStringLiteral("MAT-%1").arg(id)},
                  {"nom", nom},
                  {"prenom", QStringLiteral("Awa")},
                  {"is_inscrit", inscrit},
                  {"utilisateur_id", parentId},
                  {"inscriptions", QVariantList{QVariantMap{{"id", id * 10}, {"classe", QVariantMap{{"nom", "CM1"}}}}}}};
    if (!photo.isNull())
        m.insert(QStringLiteral("photo"), photo);
    return m;
}

inline QVariantMap listAnswer(const QList<qint64> &ids, int page = 1, int lastPage = 1, qint64 total = -1)
{
    QVariantList data;
    for (qint64 id : ids)
        data << studentMap(id, QStringLiteral("Eleve%1").arg(id));
    return {{"success", true},
            {"data", data},
            {"pagination", QVariantMap{{"current_page", page},
                                       {"last_page", lastPage},
                                       {"per_page", 50},
                                       {"total", total < 0 ? qint64(ids.size()) : total}}}};
}

class FakeEleveSource : public app::EleveListSource
{
public:
    bool online = true;
    // Server answers wait for the gate while it is closed.
    AnswerGate gate;
    QList<Query> serverCalls;
    // When each server call came, on `clock` (ms since the source was made).
    QList<qint64> serverCallTimes;
    QElapsedTimer clock;
    QList<Query> localCalls;
    std::function<QVariantMap(const Query &)> server = [](const Query &) { return listAnswer({1, 2}); };
    std::function<QVariantMap(const Query &)> local = [](const Query &) { return listAnswer({}); };
    QVariantMap formData{{"success", true}};
    QVariantMap parentLookup{{"success", false}, {"message", "Aucun élève trouvé pour ce numéro de téléphone"}};
    QStringList parentPhones;
    QVariantMap pdfExport{{"success", true}, {"data", QByteArray("%PDF-1.4 liste")}};
    QList<Query> exportCalls;
    QVariantMap preview{{"success", true}, {"valid", 2}, {"preview", QVariantList{}}};
    QVariantMap importAnswer{{"success", true}, {"message", "Import effectué"}};
    QStringList uploads;

    bool canUseRemote() override { return online; }
    FakeEleveSource() { clock.start(); }

    QCoro::Task<QVariantMap> getEleves(Query query) override
    {
        serverCalls << query;
        serverCallTimes << clock.elapsed();
        if (gate.closed)
            co_await qCoro(&gate, &AnswerGate::opened);
        QVariantMap answer = server(query);
        co_return answer;
    }
    QCoro::Task<QVariantMap> localEleves(Query query) override
    {
        localCalls << query;
        QVariantMap answer = local(query);
        co_return answer;
    }
    QCoro::Task<QVariantMap> getFormData() override { QVariantMap answer = formData;
        co_return answer; }
    QCoro::Task<QVariantMap> searchParentElevesByPhoneLocal(QString telephone) override
    {
        parentPhones << telephone;
        QVariantMap answer = parentLookup;
        co_return answer;
    }
    QCoro::Task<QVariantMap> downloadElevesPdfExport(Query filters) override
    {
        exportCalls << filters;
        QVariantMap answer = pdfExport;
        co_return answer;
    }
    QCoro::Task<QVariantMap> downloadElevesExcelExport(Query filters) override
    {
        exportCalls << filters;
        QVariantMap answer = pdfExport;
        co_return answer;
    }
    QCoro::Task<QVariantMap> previewElevesImportExcel(QString path, QString name) override
    {
        uploads << QStringLiteral("preview:") + name;
        Q_UNUSED(path);
        QVariantMap answer = preview;
        co_return answer;
    }
    QCoro::Task<QVariantMap> importElevesExcel(QString path, QString name) override
    {
        uploads << QStringLiteral("import:") + name;
        Q_UNUSED(path);
        QVariantMap answer = importAnswer;
        co_return answer;
    }
};

class FakeInscriptions : public app::EleveInscriptionPort
{
public:
    // Card answers wait for the gate while it is closed.
    AnswerGate gate;
    QList<QList<qint64>> sheets;
    QList<qint64> cartes;
    QVariantMap sheetAnswer{{"success", true}, {"data", QByteArray("%PDF-1.4 planche")}};
    QVariantMap parentAnswer;
    QList<QVariantMap> prepared;
    bool prepareThrows = false;
    bool formSaved = false;

    QCoro::Task<QVariantMap> searchParentElevesByPhone(QString) override { QVariantMap answer = parentAnswer;
        co_return answer; }
    QCoro::Task<QVariantMap> downloadCarteScolaire(qint64 id) override
    {
        cartes << id;
        if (gate.closed)
            co_await qCoro(&gate, &AnswerGate::opened);
        co_return QVariantMap{{"success", true}, {"data", QByteArray("\x89PNG")}};
    }
    QCoro::Task<QVariantMap> downloadCarteRetrait(qint64 id) override
    {
        cartes << -id;
        co_return QVariantMap{{"success", true}, {"data", QByteArray("\x89PNG")}};
    }
    QCoro::Task<QVariantMap> downloadCartesScolairesPlanchePdf(QList<qint64> ids) override
    {
        sheets << ids;
        QVariantMap answer = sheetAnswer;
        co_return answer;
    }
    QCoro::Task<void> prepareReinscription(QVariantMap eleve) override
    {
        prepared << eleve;
        if (prepareThrows)
            throw std::runtime_error("formulaire indisponible");
        co_return;
    }
    QCoro::Task<bool> openReinscriptionForm() override { co_return formSaved; }
};

// A controller on a fake source with every right, started as the screen
// starts it (no session service: the rights are set by hand).
struct ControllerWorld
{
    explicit ControllerWorld(bool rights = true)
        : source(std::make_shared<FakeEleveSource>())
        , controller(std::make_unique<app::EleveApiController>(source))
    {
        controller->onInit(1280);
        if (rights)
            grantAll();
    }
    void grantAll()
    {
        // Without a session the refresh leaves every right off: the kit's
        // flags are given here (re-enrolling follows the edit right).
        controller->setPermissions(app::PermissionFlags{true, true, true, true});
    }

    std::shared_ptr<FakeEleveSource> source;
    testsupport::FakeUiPort ui;
    std::unique_ptr<app::EleveApiController> controller;
};

} // namespace elevesctl
