#pragma once
// Where the economic-data service is and the key it is called with, both from the settings (the key
// from the environment first), and the checks that keep the key from being sent in the clear or shown.
#include <QString>
#include <QUrl>

#include <functional>

inline const QString kFredBaseUrlSetting = QStringLiteral("FRED base URL");
inline const QString kFredApiKeySetting = QStringLiteral("FRED API key");
inline const char kFredApiKeyVariable[] = "FRED_API_KEY";
inline const QString kFredDefaultBaseUrl = QStringLiteral("https://api.stlouisfed.org/fred/");

struct FredServiceSettings {
    QString baseUrl;
    QString apiKey;
};

// The key from the environment variable when it is set and not empty, else from the settings; the base
// URL from the settings, or the service's own address when none is set. settingValue reads one setting.
FredServiceSettings ReadFredServiceSettings(const std::function<QString(const QString& name)>& settingValue);

// Why the key cannot be used, or nothing: it must be 32 lowercase hexadecimal digits. The text names
// where the key is set (settingsFile, the environment variable) and never holds the key itself.
QString ApiKeyProblem(const QString& key, const QString& settingsFile);
// Why the base URL cannot be used, or nothing: it must be an https address, or plain http only to the
// loopback addresses 127.0.0.1 and ::1, since every request carries the key.
QString BaseUrlProblem(const QString& baseUrl, const QString& settingsFile);

// The request of one series for one month: the base URL followed by "series/observations" and its eight
// query items in order (realtime_start = realtime_end, observation_start = observation_end).
QUrl ObservationUrl(const QString& baseUrl, const QString& apiKey, const QString& seriesId, const QString& realtime,
                    const QString& observation);
// "YYYY-MM-01" of a month YYYYMM.
QString FirstDayOfMonth(int yyyymm);

// text with every occurrence of the key replaced, for texts that may carry the request's address.
QString WithoutApiKey(QString text, const QString& apiKey);
// The service's own message of an error answer as a message box shows it: without the key, on one line (a
// character that is not printable becomes a blank) and cut at a word to a line or two, with "..." when cut.
QString ShownServiceMessage(const QString& message, const QString& apiKey);
