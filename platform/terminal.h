// What the key wait needs of the terminal backend (on a terminal only).
#pragma once

// The size notice is shown instead of the model: only Ctrl-C counts.
bool terminalTooSmall();
// An update put off because keys were waiting is made now (before the key
// wait blocks).
void presentDeferred();
// The line dropped or the terminal cannot be read: nothing more is written.
void markTerminalGone();
// Ctrl-Z: the terminal goes back to the shell until the job is continued
// (the continue that ends the stop is taken as seen).
void suspendTerminal();
// Stopped by someone else and continued: the shell may have reset the modes.
void resumeTerminal();
// The window changed size: everything is shown again.
void resizeTerminal();
