#include "ui/services/ObservationAnswer.h"

#include "data/NumberText.h"

#include <QXmlStreamReader>

#include <cmath>
#include <string>

std::optional<double> ObservationRate(const QByteArray& body)
{
    QXmlStreamReader reader(body);
    std::optional<std::string> value;
    bool inDocument = false;
    bool childSeen = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (!inDocument) {
                inDocument = true;
            } else if (!childSeen) {
                childSeen = true;
                const QXmlStreamAttributes attributes = reader.attributes();
                if (attributes.hasAttribute(QStringLiteral("value")))
                    value = attributes.value(QStringLiteral("value")).toString().toStdString();
            }
        }
    }
    // The whole body must be well-formed, as a document parser would require, not only its first part.
    if (reader.hasError() || !value) return std::nullopt;
    std::size_t consumed = 0;
    const double percent = ParseDouble(value->c_str(), &consumed);
    if (consumed == 0 || !std::isfinite(percent)) return std::nullopt;
    return percent / 100;
}
