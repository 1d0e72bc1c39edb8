#include "support/testsupport.h"
#include "link/frame.h"

#include <QList>

QByteArray Hex(const char* spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

QByteArray MakeFrame(uint8_t adr, uint8_t cmd, std::initializer_list<uint8_t> data)
{
    QByteArray d;
    for (uint8_t b : data)
        d.append(char(b));
    return *BuildFrame(adr, cmd, d);
}
