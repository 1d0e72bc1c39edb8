#include "connect/devicefolders.h"

// Serial ports are no files in a folder here: the watch looks at the port list only.
QStringList SerialDeviceFolders() { return {}; }
