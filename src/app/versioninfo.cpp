/*
 * Picks a version string by number and decodes it from UTF-8; a number without its own case, such
 * as -1, still yields ProductVersion rather than an empty string.
 */
#include "app/versioninfo.h"
#include "versiontable.h"

QString VersionText(int number)
{
    using namespace versiontable;
    switch (number) {
    case 0: return QString::fromUtf8(CompanyName);
    case 1: return QString::fromUtf8(FileDescription);
    case 2: return QString::fromUtf8(FileVersion);
    case 3: return QString::fromUtf8(InternalName);
    case 4: return QString::fromUtf8(LegalCopyright);
    case 5: return QString::fromUtf8(OriginalFilename);
    case 7: return QString::fromUtf8(ProductName);
    default: return QString::fromUtf8(ProductVersion);
    }
}
