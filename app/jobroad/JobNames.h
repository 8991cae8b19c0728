// The names the job road gives on disk: the job folder of a submitted file
// and the print file of a page.
#pragma once
#include <climits>
#include <cstddef>

#include <wx/string.h>

// The longest file or folder name the file systems take, in bytes.
constexpr size_t kMaxFolderNameBytes = NAME_MAX;

// The job folder name for a file name and a queue name: "doc.pdf[Default]"
// for attempt 0, then "doc-1.pdf[Default]", "doc-2.pdf[Default]", ...; a
// name without an extension (or with an empty one) gets the number at its
// end: "README-1[Default]", "notes.-1[Default]". A leading dot does not
// start an extension.
// Control characters of either name (a line end, an escape) become "_".
// The name never exceeds kMaxFolderNameBytes in UTF-8: a longer one keeps
// its queue part, number and extension, and its stem is cut at a character
// boundary (the whole file name is cut when the extension leaves no room
// for a stem). Empty when the queue part leaves no room for one character
// of the file name.
wxString twJobFolderName(const wxString& fileName, const wxString& queueName, int attempt);

// Makes a new job folder for the file inside the jobs folder (which is made
// when missing), taking the first name of twJobFolderName that is free.
// Each name is claimed by creating it, so two submissions never share one,
// also when two long names are cut to the same one.
// Answers the folder path without a trailing separator, or empty when the
// folder cannot be made; *tried then holds the path that failed (the jobs
// folder alone when the queue name leaves no room) and *why the reason.
wxString twMakeJobFolder(const wxString& jobsFolder, const wxString& fileName,
                         const wxString& queueName, wxString* tried, wxString* why = nullptr);

// The print file for a page file: its path with the extension "prt"
// ("01-Cyan.prt"), or when that exists "01-Cyan_1.prt", "01-Cyan_2.prt", ...
wxString twChoosePrintFileName(const wxString& pageFile);
