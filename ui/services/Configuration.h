#pragma once
// The program's per-user configuration: QSettings("Kestrane", "Generator") (on Linux
// ~/.config/Kestrane/Generator.conf), string values under the names the registry used. Any window reads
// and writes it here.
#include <QString>

#include <memory>

class QSettings;

// The store, opened (and its folder made) on the call. Its file may hold the web service's key, so it is
// kept readable by its owner only (mode 0600) whenever it is opened or written.
std::unique_ptr<QSettings> OpenConfigurationStore();
void KeepConfigurationOwnerOnly(const QSettings& store);
// Writes the values every store still open holds and has not written yet, for an end of the program
// that runs no destructors.
void FlushConfigurationStores();

// The value of name, matched without regard to case as the registry does; empty when missing.
QString ReadValue(const QSettings& store, const QString& name);
// Writes value under name (under the existing spelling of the name, if any) and flushes the store at
// once. A store that cannot be written is left as it was and the failure is reported in an Error box.
void WriteValue(QSettings& store, const QString& name, const QString& value);

// The same on a store opened for the call, for windows that keep none.
QString ReadValue(const QString& name);
void WriteValue(const QString& name, const QString& value);
