#pragma once
// The quenbo-cli commands. Each one opens the link, confirms the board with a read
// (the mode-word read: the window's connection probe writes the mode word and must
// never run from a read-only command), then runs the board layer's own routines.
#include "board/boardconfig.h"
#include "board/configsave.h"
#include "cli/cliargs.h"
#include "board/configjson.h"

#include <QTextStream>

// Runs one parsed command line; out gets the results, err one line per error (and
// the decoded log with --verbose). Returns the exit code.
int RunCliCommand(const CliOptions& options, QTextStream& out, QTextStream& err);

// What writing a file over a board means for the save: the panel values the window
// would show, the copies it holds, and the plan the save would carry out.
struct WriteTarget {
    BoardConfig Copies;      // the board's configuration with the file's whole words on top
    SavePanelValues Panel;   // the file's values as the panels would show them
    SavePlan Plan;           // BuildSavePlan of the two
    QStringList Changes;     // ConfigDifferences(board, Plan.Config)
    QStringList NotWritten;  // fields the file sets differently that this interface's save does not write
    // The same as records (--json): the fields compared, and the groups the save writes
    // as the file gives them because the board did not give them.
    QList<ConfigChange> ChangedFields;
    QList<ConfigChange> NotWrittenFields;
    ConfigGroups WrittenUnread;
    // Groups the save would write from the board's copies (the file does not give them
    // whole) that were not read: no plan (Error is set too).
    ConfigGroups NotRead;
};
// Empty Error when the plan could be built.
WriteTarget PlanWrite(const BoardConfig& board, const ConfigFile& file, QString& error);
