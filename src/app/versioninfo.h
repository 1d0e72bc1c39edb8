#pragma once
// The program's version strings, by the numbers the about box asks for:
// 0 CompanyName, 1 FileDescription, 2 FileVersion, 3 InternalName, 4 LegalCopyright,
// 5 OriginalFilename, 7 ProductName, 6 and every other number ProductVersion.
#include <QString>

QString VersionText(int number);
