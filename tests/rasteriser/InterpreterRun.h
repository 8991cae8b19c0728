// Runs the real interpreter library (orvoGhostscript) on a job the way the
// front-end does: one instance per run, SAFER, the output device's folder on
// the command line, a prologue behind -c and the job file behind -f. Output
// of the interpreter is captured, and its progress markers are taken from
// the library's marker sink as the front-end's interpreter process takes
// them, written down as the lines the library writes without a sink.
#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

struct InterpreterRun {
    // What to run.
    std::string device = "tiffsep1";
    std::string resolution = "72";
    std::string outputFolder;            // -sOutputFolder, left out when empty
    std::string prologue;                // -c text, left out when empty
    std::string jobFile;                 // -f file
    std::vector<std::string> extraArgs;  // before -c
    std::vector<std::string> writablePaths;  // path-control patterns ("<folder>/*")
    std::vector<std::string> readablePaths;
    std::function<int()> poll;           // nonzero stops the run; asked on the
                                         // thread that runs run() only, as the
                                         // front-end does
    std::string workingFolder;           // where the nominal output file "lll" goes
    bool markerSink = true;              // false: the markers go to err as lines

    std::thread::id runningThread;       // set by run()

    // What came back.
    int initCode = 0;
    int exitCode = 0;
    std::string out;
    std::string err;
    std::string markers;                 // one line per marker from the sink

    // Runs the job; returns the first failing code of init and exit, or 0.
    int run();

    // Whether markers holds the line (text and its line end); safe to ask
    // from the poll while the interpreter runs.
    bool hasMarker(const std::string& line) const;

    // The marker lines (of markers, or of err without the sink) that start
    // with the tag, in order.
    std::vector<std::string> markerLines(const std::string& tag) const;
    // The numbers after the tag in those lines ("%%TWORVOOUTLINE: 10" -> 10).
    std::vector<long> markerNumbers(const std::string& tag) const;
};
