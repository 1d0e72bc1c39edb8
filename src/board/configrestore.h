#pragma once
// Writing a configuration file back to a board: quenbo-cli's diff and write-config,
// and the window's "開く" followed by "設定の保存".
//
// A file gives each group whole, down to the bits no panel control owns (the mode
// word's other bits, the UART bytes' spare bits, TCP/IP flag bits 3 and 7, the
// station's bytes). The save's copies are the board as read with the file's whole
// words on top, in the groups that save writes; the panel values (the file's, or
// what the user made of them in the window) then decide the bits they own. Groups
// the save does not write keep the board's values, so the copies never claim the
// board holds something it was not sent.
#include "board/boardconfig.h"
#include "board/configjson.h"
#include "board/configsave.h"

#include <QList>
#include <QString>
#include <QStringList>

// The groups a file gives whole, which a save may write although the board did not
// give them: every group but the access point (the board's own, never written), the
// station only with a password.
ConfigGroups GroupsGivenWhole(const ConfigFile& file);

// The groups in which the file differs from the board as read, field by field (the
// password only when the file carries one). Groups the board did not give are not
// among them: there is nothing to compare.
ConfigGroups GroupsTheFileChanges(const BoardConfig& board, const ConfigFile& file);

// The file's values as the window's panels show them, as the save takes them, with
// GivenWhole and Wanted (GroupsTheFileChanges) set. A file without a password shows
// the board's.
SavePanelValues FilePanelValues(const ConfigFile& file, const BoardConfig& board);

// The copies a save of these panel values starts from: the board as read, with the
// file's mode word and, in each group this save writes, the file's whole words and
// station bytes (the password only when the file has one).
BoardConfig RestoreCopies(const BoardConfig& board, const ConfigFile& file, const SavePanelValues& panel);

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
// Empty Error when the plan could be built. With everyGroup the save writes every
// group the file holds (UART, TCP/IP, Bluetooth target, station, mode word) whatever
// its interface, and Panel.EveryGroup carries that to the save; without it, the
// groups the file changes but this interface's save does not write come back in the
// save's report (SaveReport::LeftAsTheyWere).
WriteTarget PlanWrite(const BoardConfig& board, const ConfigFile& file, QString& error, bool everyGroup = false);
