#pragma once

#include "tests/support/fake_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace testsupport {

// The resources of one establishment on a fake back end: every list a
// synchronisation run reads, seeded with realistic rows, and the creations,
// updates and deletions its push passes send. Lists answer the back end's
// envelope with paging ("page", "per_page") and the "instance_id" filter;
// other query items that name a field of the rows filter on it, "search"
// looks into the names, "sort_field"/"sort_direction" order. A creation
// carrying a "client_uuid" that a row of the list already has is answered
// 409 with that row; "client_uuid=" lists only the rows that carry it
// (unless told to ignore that key).
//
// Created rows take ids from 100000 up. The tables live as long as the
// longest of this object and the routes it installed.
class SchoolBackend {
public:
    SchoolBackend(FakeBackend &backend, qint64 instanceId, int rowsPerList = 120);
    ~SchoolBackend();

    SchoolBackend(const SchoolBackend &) = delete;
    SchoolBackend &operator=(const SchoolBackend &) = delete;

    // Registers the routes on the back end.
    void install();
    // From now on "client_uuid" is dropped from what is written and ignored
    // in list filters, as by a back end that does not know it.
    void ignoreClientKeys();

    qint64 instanceId() const;
    // Every list route, as given to FakeBackend ("/classes/{}/matieres" is
    // the subjects of one class).
    QStringList listRoutes() const;
    // Each list route with the local table a synchronisation stores it in.
    QList<QPair<QString, QString>> routeTables() const;

    // The rows stored under a list route, in id order ("/config-app": the
    // one settings object; "/classes/{}/matieres": every class's subjects).
    QJsonArray rows(const QString &route) const;
    int rowCount(const QString &route) const;
    // Empty when there is none.
    QJsonObject row(const QString &route, qint64 id) const;
    // Adds or replaces a row by its "id" (for "/salaires-personnel", by its
    // staff member's id).
    void putRow(const QString &route, const QJsonObject &row);
    // Removes a row by the key `putRow` uses, as a deletion made elsewhere.
    void removeRow(const QString &route, qint64 id);

    struct State;

private:
    FakeBackend &m_backend;
    std::shared_ptr<State> m_state;
};

} // namespace testsupport
