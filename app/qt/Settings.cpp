#include "app/qt/Settings.h"

#include <QSettings>

namespace wavelory::qt::settings {

namespace {

constexpr auto kGroup = "Options";
constexpr auto kFolder = "Folder";
constexpr auto kFirstRun = "FirstRun";

QSettings Store()
{
    return QSettings(QSettings::UserScope, QStringLiteral("Wavelory"), QStringLiteral("Wavelory"));
}

} // namespace

QString Folder()
{
    QSettings store = Store();
    store.beginGroup(kGroup);
    return store.value(kFolder).toString();
}

void SetFolder(const QString& folder)
{
    QSettings store = Store();
    store.beginGroup(kGroup);
    store.setValue(kFolder, folder);
}

bool TakeFirstRun()
{
    QSettings store = Store();
    store.beginGroup(kGroup);
    bool isNumber = false;
    const quint32 firstRun = store.value(kFirstRun, 1).toUInt(&isNumber);
    const bool first = !isNumber || firstRun != 0;
    if (first) {
        store.setValue(kFirstRun, 0);
        store.sync();
    }
    return first || store.status() != QSettings::NoError;
}

} // namespace wavelory::qt::settings
