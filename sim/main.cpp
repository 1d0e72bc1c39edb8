// quenbo-sim: the simulated interface board (see simcli.h for the options).
#include "sim/simcli.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quenbo-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUENBO_SIM_VERSION));  // the project's, as the tool's
    return sim::RunSimulator(QCoreApplication::arguments());
}
