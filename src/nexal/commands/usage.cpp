/*
 * Supplies the two texts the standalone commands print. The version line answers --version. The
 * usage text answers --help, a start with no arguments and an unknown option, where it follows the
 * error. Neither text depends on a session, so both can be printed before anything is opened.
 */
#include "nexal/commands/usage.hpp"

#include "nexal/cards/menus/main_menu.hpp"

namespace nexal {

// Joins the program title from the main menu with the NEXAL_VERSION macro, separated by one space.
std::string VersionLine() {
  return std::string(kProgramTitle) + " " + NEXAL_VERSION;
}

// A raw literal keeps the text verbatim: the % signs, slashes and quotes need no escapes, and the
// line breaks are the text's own. It starts right at "Usage:" and ends with a newline. The text is
// maintained by hand. Its commands, keywords, file names, folder rules and exit statuses describe
// behaviour in RunStandaloneCommand, EnterDoorFolder, SetUpDoorFolder and main. For example, it
// states that SETUP never replaces a file and that an unknown option exits with 2. It must be
// changed together with that code.
std::string UsageText() {
  return R"(Usage: nexal CONFIG [/FD] [/TELNET] [/UTF8] [/n | %IRQ%] [PHASE1] [PHASE3]
       nexal DROPFILE [the same keywords]
       nexal LOCAL
       nexal DELETE
       nexal WATCH [n]
       nexal IMPORT [path ...]
       nexal SETUP folder
       nexal --help | --version

A BBS door: callers browse, search and enter business cards. The board runs it
for one caller, in the door's folder.

  nexal CONFIG        a caller's session, CONFIG the node's configuration file
  nexal DROPFILE      the same with the board's drop file named in its place
                      (DOOR.SYS, DOOR32.SYS, DORINFO1.DEF ...): one command
                      line for every node; nexal.cfg in the door's folder
                      names the BBS and the sysop (lines 2-4), else the drop
                      file does
  nexal LOCAL         a session for the sysop alone: no drop file, no line
  nexal DELETE        the sysop deletes cards
  nexal WATCH [n]     lists the nodes in the door; with n, the sysop's console
                      of node n
  nexal IMPORT [path ...]
                      adds cards from other boards' .CMP packets, card.tmp
                      record files or inbound folders (without a path: the
                      folder inbound)
  nexal SETUP folder  makes a door folder: sample screens and protocol scripts,
                      an empty card.dat, an example node1.cfg; never replaces
                      a file already there
  nexal --help        this text
  nexal --version     the program's name and version

Keywords after CONFIG or DROPFILE, in any case:
  /FD       the board hands the caller's line over on standard input and output
            (with DOOR32.SYS too, whatever handle it gives)
  /TELNET   the door speaks telnet on the line (a TCP port bridged by socat)
  /UTF8     the caller's terminal speaks UTF-8, not the PC's character set
  /n        the serial port's interrupt line (/3), or %IRQ% for $IRQ; Linux
            knows the line, so this is read and not needed
  PHASE1    every new card is also appended to card.tmp
  PHASE3    every new card is also written to a packet hhmmssMM.CMP
  LOCAL     a session for the sysop alone, the configuration file unread

The configuration file, one per node, is read by line number:
  1  the board's drop file: DOOR.SYS, DOOR32.SYS, PCBOARD.SYS, USERS.SYS,
     CALLINFO.BBS, DORINFOx.DEF, SFDOORS.DAT, USERINFO.DAT, GTUSER.BBS or
     TRIBBS.SYS; %PCBDRIVE% %PCBDIR% %PCBNODE% %WCNODEID% in it come from
     the environment
  2  the BBS's name
  3  the sysop's first name
  4  the sysop's last name
  5  the serial port, for GTUSER.BBS only
  6  the node number, for GTUSER.BBS only
Later lines are not read: notes go there.

The door's folder holds card.dat, 1.ans or 1.asc. The door works in the
current folder when it is one, else in CONFIG's folder when that is one;
otherwise it does not start, and makes no file. With DROPFILE, and for
nexal LOCAL and nexal DELETE, it must be started in its folder.
Files in the door's folder, names in any case: the menu screens 1.ans 1.asc
2.ans 2.asc; the protocol scripts xdown.bat ydown.bat zdown.bat xup.bat yup.bat
zup.bat; the cards card.dat card.idx; the error log TESSALY.ERR; nexal.cfg.
SETUP copies the samples from share/nexal beside the program's bin folder.
The drop file's COMn is /dev/ttyS(n-1), or the device the environment variable
COMn names.

Exit status:
  0    the session ended normally: the caller left, time or idle limit, carrier
       lost, SIGHUP, SIGTERM, F8
  1    the error trap ended it (see TESSALY.ERR), or the drop file could not be
       written back
  2    a fatal start-up message (no door folder, a DOOR32.SYS handing over no
       line without /FD ...), or a command line the door cannot run (an
       unknown -option)
  143  a second SIGTERM
  IMPORT: 0 every file imported, 1 some went to bad/, 2 it could not run.
  SETUP: 0 the folder is ready, 2 it could not be made.

See nexal(1).
)";
}

}  // namespace nexal
