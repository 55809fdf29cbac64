#pragma once
// Text typed into the windows as the engine's UTF-8.
#include <QString>

#include <cstddef>
#include <string>

// At most maxBytes bytes of text as UTF-8, never ending inside a character. For names with a length
// limit; a path is converted whole (QString::toStdString), never cut.
std::string Utf8Prefix(const QString& text, std::size_t maxBytes);
