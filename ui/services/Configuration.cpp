#include "ui/services/Configuration.h"

#include "data/AtomicSave.h"

#include <QFile>
#include <QSettings>

#include <set>

namespace {

// The stores opened here and not yet destroyed, so that an end of the program that runs no destructors
// can still write what they hold.
std::set<QSettings*>& OpenStores()
{
    static std::set<QSettings*> stores;
    return stores;
}

} // namespace

std::unique_ptr<QSettings> OpenConfigurationStore()
{
    auto store = std::make_unique<QSettings>("Kestrane", "Generator");
    QSettings* opened = store.get();
    OpenStores().insert(opened);
    QObject::connect(opened, &QObject::destroyed, [opened] { OpenStores().erase(opened); });
    KeepConfigurationOwnerOnly(*store);
    return store;
}

void FlushConfigurationStores()
{
    for (QSettings* store : OpenStores()) store->sync();
}

void KeepConfigurationOwnerOnly(const QSettings& store)
{
    const QString file = store.fileName();
    if (file.isEmpty() || !QFile::exists(file)) return;
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Qt keeps a file's mode when it replaces it, so a new file is the only one that needs this.
    if (QFile::permissions(file) != ownerOnly) QFile::setPermissions(file, ownerOnly);
}

QString ReadValue(const QSettings& store, const QString& name)
{
    for (const QString& key : store.childKeys())
        if (key.compare(name, Qt::CaseInsensitive) == 0) return store.value(key).toString();
    return QString();
}

void WriteValue(QSettings& store, const QString& name, const QString& value)
{
    if (!store.isWritable()) return;
    QString key = name;
    for (const QString& existing : store.childKeys())
        if (existing.compare(name, Qt::CaseInsensitive) == 0) key = existing;
    store.setValue(key, value);
    // Qt writes the store atomically; a store that could not be written keeps its previous contents.
    store.sync();
    KeepConfigurationOwnerOnly(store);
    if (store.status() != QSettings::NoError)
        ReportSaveFailure({store.fileName().toStdString(), store.status() == QSettings::AccessError
                                                               ? "the settings file could not be written"
                                                               : "the settings file is not in the expected format"});
}

QString ReadValue(const QString& name) { return ReadValue(*OpenConfigurationStore(), name); }

void WriteValue(const QString& name, const QString& value)
{
    std::unique_ptr<QSettings> store = OpenConfigurationStore();
    WriteValue(*store, name, value);
}
