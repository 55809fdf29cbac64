/*
 * Gathers the economic-data service's address and key from the settings and the environment,
 * checks both before any request is built, and makes the one request URL the callers send.
 * ApiKeyProblem and BaseUrlProblem return an empty text when their value is usable, so a caller
 * sends only when both are empty. WithoutApiKey and ShownServiceMessage are for texts that go back
 * to the user, so that the key found in an address or an answer is never shown.
 */
#include "ui/services/FredService.h"

#include <QUrlQuery>

#include <string>

namespace {

// For example, name "FRED API key" and file "/home/u/x.conf" give: Set it as "FRED API key" in the
// settings file /home/u/x.conf.
QString WhereToSet(const QString& name, const QString& settingsFile)
{
    return QStringLiteral("Set it as \"%1\" in the settings file %2").arg(name, settingsFile);
}

} // namespace

FredServiceSettings ReadFredServiceSettings(const std::function<QString(const QString& name)>& settingValue)
{
    FredServiceSettings settings;
    settings.baseUrl = settingValue(kFredBaseUrlSetting);
    if (settings.baseUrl.isEmpty()) settings.baseUrl = kFredDefaultBaseUrl;
    // An environment variable that is set but empty counts as unset, so the key setting is then
    // read instead.
    settings.apiKey = qEnvironmentVariable(kFredApiKeyVariable);
    if (settings.apiKey.isEmpty()) settings.apiKey = settingValue(kFredApiKeySetting);
    return settings;
}

QString ApiKeyProblem(const QString& key, const QString& settingsFile)
{
    // Length and every character are checked: an uppercase digit such as 'A' makes an otherwise
    // valid key fail.
    bool wellFormed = key.size() == 32;
    for (QChar c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) wellFormed = false;
    if (wellFormed) return QString();
    const QString what = key.isEmpty()
                             ? QStringLiteral("No FRED API key is set (the service's key is 32 lowercase hexadecimal digits).")
                             : QStringLiteral("The FRED API key is not 32 lowercase hexadecimal digits.");
    return what + QStringLiteral(" Nothing was sent to the service.\n\n") +
           WhereToSet(kFredApiKeySetting, settingsFile) +
           QStringLiteral(", or in the environment variable %1 (which wins over the setting).").arg(kFredApiKeyVariable);
}

QString BaseUrlProblem(const QString& baseUrl, const QString& settingsFile)
{
    const QUrl url(baseUrl, QUrl::StrictMode);
    bool usable = false;
    if (url.isValid() && !url.host().isEmpty() && !url.hasQuery() && !url.hasFragment()) {
        if (url.scheme() == QLatin1String("https")) {
            usable = true;
        } else if (url.scheme() == QLatin1String("http")) {
            // Only a loopback address typed as such: a name such as localhost is resolved by the system and
            // may lead elsewhere.
            usable = url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("::1");
        }
    }
    if (usable) return QString();
    return QStringLiteral("The FRED base URL \"%1\" is refused: it must be an https address, or plain http only "
                          "to 127.0.0.1 or ::1, since every request carries the API key. Nothing was sent to "
                          "the service.\n\n")
               .arg(baseUrl) +
           WhereToSet(kFredBaseUrlSetting, settingsFile) + QStringLiteral(" (the service's own address is ") +
           kFredDefaultBaseUrl + QStringLiteral(").");
}

QString FirstDayOfMonth(int yyyymm)
{
    // The month is padded to two digits: 199907 gives "1999-07-01" and 202412 gives "2024-12-01".
    return QStringLiteral("%1-%2-01").arg(yyyymm / 100).arg(yyyymm % 100, 2, 10, QLatin1Char('0'));
}

QUrl ObservationUrl(const QString& baseUrl, const QString& apiKey, const QString& seriesId, const QString& realtime,
                    const QString& observation)
{
    // The path is joined as text, so baseUrl must end in "/", as the default does.
    QUrl url(baseUrl + QStringLiteral("series/observations"), QUrl::StrictMode);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("api_key"), apiKey);
    query.addQueryItem(QStringLiteral("series_id"), seriesId);
    // The same date for start and end asks for one vintage and one month's value.
    query.addQueryItem(QStringLiteral("realtime_start"), realtime);
    query.addQueryItem(QStringLiteral("realtime_end"), realtime);
    query.addQueryItem(QStringLiteral("observation_start"), observation);
    query.addQueryItem(QStringLiteral("observation_end"), observation);
    query.addQueryItem(QStringLiteral("frequency"), QStringLiteral("m"));
    query.addQueryItem(QStringLiteral("aggregation_method"), QStringLiteral("eop"));
    url.setQuery(query);
    return url;
}

QString WithoutApiKey(QString text, const QString& apiKey)
{
    // An empty key is skipped, since an empty pattern would match between every character; case is
    // ignored so that an uppercase spelling of the key is replaced too.
    if (!apiKey.isEmpty()) text.replace(apiKey, QStringLiteral("(API key)"), Qt::CaseInsensitive);
    return text;
}

QString ShownServiceMessage(const QString& message, const QString& apiKey)
{
    constexpr std::size_t kLongest = 160;
    // The key goes first: cut short, a part of it would no longer be found.
    std::u32string line;
    // Tabs, line breaks and any other unprintable code point become blanks, so the message stays
    // on one line.
    for (const char32_t c : WithoutApiKey(message, apiKey).toUcs4()) line += QChar::isPrint(c) ? c : U' ';
    const std::size_t first = line.find_first_not_of(U' ');
    // Leading and trailing blanks go; a message of blanks only ends up empty.
    line.erase(0, first == std::u32string::npos ? line.size() : first);
    line.erase(line.find_last_not_of(U' ') + 1);
    if (line.size() <= kLongest) return QString::fromUcs4(line.data(), static_cast<qsizetype>(line.size()));
    // At the last blank that keeps most of the text, else within a word too long to keep whole.
    std::size_t cut = line.rfind(U' ', kLongest);
    if (cut == std::u32string::npos || cut < kLongest / 2) cut = kLongest;
    line.erase(cut);
    // Blanks left before the cut are trimmed so that "..." follows the last word directly.
    line.erase(line.find_last_not_of(U' ') + 1);
    return QString::fromUcs4(line.data(), static_cast<qsizetype>(line.size())) + QStringLiteral("...");
}
