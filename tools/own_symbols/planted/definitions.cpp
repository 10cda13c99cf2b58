// A Qt member function defined again, for the check's own test. Built only for that test, never
// linked into the app.

#include <QObject>
#include <QVariant>

QVariant QObject::property(const char*) const
{
    return {};
}
