/*
 * Declares a thin layer that offers four lists as awaitable tasks and holds only a pointer to
 * their source.
 */
#pragma once

#include "app/data/models/class_model.h"
#include "app/data/models/student.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantMap>

namespace app {

class MockDataProvider;

// What the home dashboard asks for the demonstration lists.
class DataRepository : public QObject {
    Q_OBJECT
public:
    explicit DataRepository(MockDataProvider *provider, QObject *parent = nullptr);

    QCoro::Task<QList<QVariantMap>> getNotifications();
    QCoro::Task<QList<QVariantMap>> getTeachers();
    QCoro::Task<QList<ClassModel>> getClasses();
    QCoro::Task<QList<Student>> getStudents();

private:
    // Not owned: the repository does not delete it, so it must outlive the calls made here.
    MockDataProvider *m_provider;
};

} // namespace app
