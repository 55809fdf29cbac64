#include "ui/services/ObservationAnswer.h"

#include "data/NumberText.h"

#include <QXmlStreamReader>

#include <cmath>

std::optional<std::string> ObservationValueText(const QByteArray& body)
{
    QXmlStreamReader reader(body);
    std::optional<std::string> value;
    bool inDocument = false;
    bool childSeen = false;
    bool typeDeclared = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isDTD()) {
            // The reader takes a document type declaration anywhere; the document allows one, before its
            // element.
            if (inDocument || typeDeclared) return std::nullopt;
            typeDeclared = true;
        } else if (reader.isStartElement()) {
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
    if (reader.hasError()) return std::nullopt;
    return value;
}

std::optional<double> RateOfObservationValue(const std::string& value)
{
    std::size_t consumed = 0;
    const double percent = ParseDouble(value.c_str(), &consumed);
    if (consumed == 0 || !std::isfinite(percent)) return std::nullopt;
    return percent / 100;
}

std::optional<double> ObservationRate(const QByteArray& body)
{
    const std::optional<std::string> value = ObservationValueText(body);
    if (!value) return std::nullopt;
    return RateOfObservationValue(*value);
}
