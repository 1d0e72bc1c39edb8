#pragma once
// The window's boxes for what the link reports: a port that does not open, a frame
// with a bad sum, a NACK without an error code. The link only reports them (as
// errors); the window and the probe show them through UserPrompt with the texts the
// tool has always shown. The command line shows no box: it turns the errors into
// its own messages.
class TTComXDlg;

// Shows the link's errors as boxes for as long as the link lives. A second call for
// the same link changes nothing. Attach before the link opens to see its open errors.
void ShowLinkErrorBoxes(TTComXDlg& link);
