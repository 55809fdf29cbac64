#include "ui/services/ObservationAnswer.h"

#include "data/NumberText.h"

#include <QXmlStreamReader>

#include <cfloat>
#include <cmath>

namespace {

// The characters a document may hold anywhere (XML 1.0's Char).
bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsNameStartChar(char32_t c)
{
    return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c)
{
    return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool AllXmlChars(QStringView text)
{
    for (const char32_t c : text.toUcs4())
        if (!IsXmlChar(c)) return false;
    return true;
}

bool IsXmlName(QStringView text)
{
    const QList<uint> chars = text.toUcs4();
    if (chars.isEmpty() || !IsNameStartChar(chars.front())) return false;
    for (const char32_t c : chars)
        if (!IsNameChar(c)) return false;
    return true;
}

// The reader checks the characters of text, values and comments, but takes any character in the names of
// attributes, namespace prefixes, processing instructions and document type declarations (a NUL inside an
// attribute's name among them): each token's names and texts are checked here.
bool TokenIsWellFormed(const QXmlStreamReader& reader)
{
    switch (reader.tokenType()) {
    case QXmlStreamReader::StartElement:
        if (!IsXmlName(reader.qualifiedName())) return false;
        for (const QXmlStreamAttribute& attribute : reader.attributes())
            if (!IsXmlName(attribute.qualifiedName()) || !AllXmlChars(attribute.value())) return false;
        for (const QXmlStreamNamespaceDeclaration& declaration : reader.namespaceDeclarations())
            if ((!declaration.prefix().isEmpty() && !IsXmlName(declaration.prefix())) ||
                !AllXmlChars(declaration.namespaceUri()))
                return false;
        return true;
    case QXmlStreamReader::EndElement:
        return IsXmlName(reader.qualifiedName());
    case QXmlStreamReader::ProcessingInstruction:
        return IsXmlName(reader.processingInstructionTarget()) && AllXmlChars(reader.processingInstructionData());
    case QXmlStreamReader::DTD:
        if (!IsXmlName(reader.dtdName()) || !AllXmlChars(reader.text())) return false;
        for (const QXmlStreamEntityDeclaration& entity : reader.entityDeclarations())
            if (!IsXmlName(entity.name())) return false;
        for (const QXmlStreamNotationDeclaration& notation : reader.notationDeclarations())
            if (!IsXmlName(notation.name())) return false;
        return true;
    case QXmlStreamReader::EntityReference:
        return IsXmlName(reader.name());
    default:
        return AllXmlChars(reader.text());
    }
}

bool IsValueBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether a decimal text's value is the number it writes: beyond the range of a double it reads as an
// infinity, as 0 although a digit is not 0, or as a subnormal short of its digits.
bool WithinDoubleRange(std::string_view text, double value)
{
    if (!std::isfinite(value)) return false;
    if (value != 0.0) return std::fabs(value) >= DBL_MIN;
    for (const char c : text) {
        if (c == 'e' || c == 'E') break;
        if (c >= '1' && c <= '9') return false;
    }
    return true;
}

} // namespace

ObservationAnswer ReadObservationAnswer(const QByteArray& body)
{
    QXmlStreamReader reader(body);
    bool inDocument = false;
    bool childSeen = false;
    bool typeDeclared = false;
    bool errorDocument = false;
    bool observationsDocument = false;
    std::optional<std::string> message;
    std::optional<std::string> value;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.hasError()) break;
        if (!TokenIsWellFormed(reader)) return {};
        if (reader.isDTD()) {
            // The reader takes a document type declaration anywhere; the document allows one, before its
            // element.
            if (inDocument || typeDeclared) return {};
            typeDeclared = true;
        } else if (reader.isStartElement()) {
            const QXmlStreamAttributes attributes = reader.attributes();
            if (!inDocument) {
                inDocument = true;
                errorDocument = reader.qualifiedName() == QLatin1String("error");
                observationsDocument = reader.qualifiedName() == QLatin1String("observations");
                if (attributes.hasAttribute(QStringLiteral("message")))
                    message = attributes.value(QStringLiteral("message")).toString().toStdString();
            } else if (!childSeen) {
                childSeen = true;
                if (attributes.hasAttribute(QStringLiteral("value")))
                    value = attributes.value(QStringLiteral("value")).toString().toStdString();
            }
        }
    }
    // The whole body must be well-formed, as a document parser would require, not only its first part.
    if (reader.hasError() || !inDocument) return {};
    if (errorDocument) {
        if (!message) return {};
        return {ObservationAnswer::Kind::ServiceError, *message};
    }
    // The count attribute is not consulted: the children are what the answer holds.
    if (!childSeen) {
        if (!observationsDocument) return {};
        return {ObservationAnswer::Kind::NoObservation, {}};
    }
    if (!value) return {};
    if (*value == ".") return {ObservationAnswer::Kind::NoObservation, {}};
    return {ObservationAnswer::Kind::Value, *value};
}

std::optional<double> RateOfObservationValue(const std::string& value)
{
    std::size_t first = 0, end = value.size();
    while (first < end && IsValueBlank(value[first])) ++first;
    while (end > first && IsValueBlank(value[end - 1])) --end;
    const std::string_view text(value.data() + first, end - first);
    double percent = 0.0;
    if (!ParseDecimalText(text, percent) || !WithinDoubleRange(text, percent)) return std::nullopt;
    return percent / 100;
}

std::optional<double> ObservationRate(const QByteArray& body)
{
    const ObservationAnswer answer = ReadObservationAnswer(body);
    if (answer.kind != ObservationAnswer::Kind::Value) return std::nullopt;
    return RateOfObservationValue(answer.text);
}
