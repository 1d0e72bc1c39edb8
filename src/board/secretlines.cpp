#include "board/secretlines.h"

#include <QStringList>

namespace {
// The labels of the lines whose rest is a secret (as ApPasswordLine words them).
const char* const SecretLabels[] = {"AP Password: "};
}  // namespace

QString MaskSecretValues(const QString& logText)
{
    QStringList lines = logText.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        for (const char* label : SecretLabels) {
            if (line.startsWith(QLatin1String(label))) {
                line = QLatin1String(label) + QStringLiteral("********");
                break;
            }
        }
    }
    return lines.join(QLatin1Char('\n'));
}
