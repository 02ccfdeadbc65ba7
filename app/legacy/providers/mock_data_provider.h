/*
 * Declares a source of fixed lists whose answers come as QCoro tasks, so a caller awaits them as
 * it would a slow real source.
 */
#pragma once

#include "app/data/models/class_model.h"
#include "app/data/models/student.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include <chrono>

namespace app {

// Fixed demonstration lists, answered after a short delay.
class MockDataProvider : public QObject {
    Q_OBJECT
public:
    explicit MockDataProvider(QObject *parent = nullptr);
    // Takes both delays in place of the 200 ms and 300 ms set below; neither has a default here,
    // so a lone parent argument selects the other constructor.
    MockDataProvider(std::chrono::milliseconds shortDelay, std::chrono::milliseconds longDelay,
                     QObject *parent = nullptr);

    // The e-mail domain of every demonstration address.
    static QString demoEmailDomain();

    QCoro::Task<MockDataProvider *> init();
    QCoro::Task<QList<QVariantMap>> getNotifications();
    QCoro::Task<QList<QVariantMap>> getTeachers();
    QCoro::Task<QList<ClassModel>> getClasses();
    QCoro::Task<QList<Student>> getStudents();

private:
    std::chrono::milliseconds m_shortDelay{200};
    std::chrono::milliseconds m_longDelay{300};
};

} // namespace app
