/*
 * Cuts UTF-8 text down to a byte limit without splitting a character.
 */
#include "ui/services/Utf8Text.h"

std::string Utf8Prefix(const QString& text, std::size_t maxBytes)
{
    std::string bytes = text.toStdString();
    if (bytes.size() <= maxBytes) return bytes;
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
    return bytes.substr(0, end);
}
