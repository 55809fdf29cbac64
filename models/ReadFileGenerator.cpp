/*
 * Gives the file-reading generator its display name; nothing else is defined.
 */
#include "models/ReadFileGenerator.h"

ReadFileGenerator::ReadFileGenerator()
{
    name = "File reader scenario generator";
}
