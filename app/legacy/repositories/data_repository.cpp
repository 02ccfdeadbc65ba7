/*
 * Forwards each request to the provider and hands back the provider's own task; these methods are
 * not coroutines themselves, so they add no suspension. The provider is used without a null check
 * and must be valid at each call.
 */
#include "app/legacy/repositories/data_repository.h"

#include "app/legacy/providers/mock_data_provider.h"

namespace app {

DataRepository::DataRepository(MockDataProvider *provider, QObject *parent)
    : QObject(parent)
    , m_provider(provider)
{
}

QCoro::Task<QList<QVariantMap>> DataRepository::getNotifications()
{
    return m_provider->getNotifications();
}

QCoro::Task<QList<QVariantMap>> DataRepository::getTeachers()
{
    return m_provider->getTeachers();
}

QCoro::Task<QList<ClassModel>> DataRepository::getClasses()
{
    return m_provider->getClasses();
}

QCoro::Task<QList<Student>> DataRepository::getStudents()
{
    return m_provider->getStudents();
}

} // namespace app
