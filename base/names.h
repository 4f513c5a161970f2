// File names that other systems can hold: a name made from a design code is
// saved on Windows or on a case-insensitive disk too (the page's downloads
// and zip), where some characters and device names do not make a file. And
// the name of the sheet a design name means.
#pragma once

#include <string>
#include <vector>

// True when the UTF-8 file name `name` names a device on Windows, which no
// file can take: its base name (what stands before the first dot, trailing
// blanks dropped, as Windows drops them) is CON, PRN, AUX, NUL, CONIN$,
// CONOUT$, COM1 to COM9 or LPT1 to LPT9 (also with the superscript digits
// ¹ ² ³), in any letter case. "nul.mec", "Com1.x.mec" and "CON .mec" are
// device names; "CON1.mec", "CONSOLE.mec" and "_CON.mec" are not.
bool isDeviceName(const std::string &name);

// Why no Windows file can be named after the design code `code` (its DOS
// bytes), as the middle of a message after "design code 'CODE' ": it "holds
// ':', which no Windows file name may hold" (so do \ * ? " < > | and control
// bytes), "ends in a dot, which Windows drops from a name" (or a blank), or
// "names the Windows device CON"; nullptr when it can. A '/', which no system
// takes in a name, is left to the caller.
const char *windowsCodeFault(const char *code);

// The UTF-8 file name `name` as it is saved where it must be a plain file
// name on any system: each of \ / : * ? " < > | and each control character
// (0 to 31 and 127) becomes "_", each dot that begins the name before its
// last dot too (a name that begins with a dot is hidden, and browsers drop
// such dots: a code ".." is saved as "__.mec", not "mec"), and a device name
// (see isDeviceName) gets "_" before it ("CON.mec" is saved as "_CON.mec").
// Other characters stay.
std::string portableName(const std::string &name);

// The sheet that mep2mec and mepcheck read for the design `name`: NAME.mep,
// the name used unchanged. Only where that file does not exist while `name`
// itself ends in ".mep" in any letter case and names a regular file (a sheet
// dropped on the program, "kestrel.mep"), that file: NAME.mep.mep is still
// read first when it exists.
std::string sheetPathOf(const char *name);

// The names under which the UTF-8 file names `names` are saved together in
// one folder (a zip), in their order: each as portableName saves it, and a
// name that an earlier one already takes, on a disk that ignores letter case
// too ("A:B" and "A*B", "abc" and "ABC"), numbered before its extension:
// "A_B (2).mec", "A_B (3).mec".
std::vector<std::string> namesForOneFolder(const std::vector<std::string> &names);
