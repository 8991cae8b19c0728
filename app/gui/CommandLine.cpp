/*
 * Defines the table from which the wxWidgets command-line parser learns the program's switches and
 * parameters.
 */
#include "CommandLine.h"

// The parser matches parameters by position, so the file entry must stay ahead of the queue entry,
// and a queue can be given only after a file. The wxCMD_LINE_NONE entry ends the table and must
// stay last.
const wxCmdLineEntryDesc cmdLineDesc[] = {
    {wxCMD_LINE_SWITCH, "h", "help", "show this help message", wxCMD_LINE_VAL_NONE,
     wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_SWITCH, "d", "delete", "mark added files to delete after trapping",
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "m", "mini", "minimize application", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "n", "noscan", "skip printer status update", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "q", "quit", "exit after auto batch trapping", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_PARAM, nullptr, nullptr, "file name or mask", wxCMD_LINE_VAL_STRING,
     wxCMD_LINE_PARAM_OPTIONAL},
    {wxCMD_LINE_PARAM, nullptr, nullptr, "queue name", wxCMD_LINE_VAL_STRING,
     wxCMD_LINE_PARAM_OPTIONAL},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
};
