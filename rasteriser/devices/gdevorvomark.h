/* The progress markers of orvoGhostscript: how far the job file has been
 * read, page begin and end, raster lines written, a page refused for its
 * size, an allocation refused for the memory limit (-K), and a band file
 * that its folder took no more of.
 *
 * Every marker goes through one routine. A program that embeds the
 * library sets a marker sink and gets each marker as a call with its
 * numbers, on a path no job can write to. With no sink set (the library's
 * own command line, benchmarks), the markers are written to the error
 * output as lines ("%%TWORVOBEGINPAGE: 0 9600 13200"), as a job may write
 * lines there too.
 *
 * This header is installed with the library (include/gdevorvomark.h) and
 * needs none of the interpreter's own headers.
 */
#ifndef gdevorvomark_INCLUDED
#define gdevorvomark_INCLUDED

#ifndef GSDLLEXPORT
#define GSDLLEXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The markers and their numbers. */
enum {
    ORVO_MARKER_READ_POSITION = 1, /* offset in the job file of the buffer just read */
    ORVO_MARKER_PAGE_BEGIN = 2,    /* page (from 0), width, height in pixels */
    ORVO_MARKER_LINE_WRITTEN = 3,  /* raster line of the current page */
    ORVO_MARKER_PAGE_END = 4,      /* page (from 0) */
    ORVO_MARKER_PAGE_REFUSED = 5,  /* width, height in points, rounded */
    ORVO_MARKER_MEMORY_LIMIT = 6,  /* none; never written as a line */
    ORVO_MARKER_NO_ROOM = 7        /* the error number (ENOSPC, EDQUOT) of a band
                                      file that took no more; never written as a line */
};

/* The most numbers a marker carries. */
#define ORVO_MARKER_MAX_NUMBERS 3

/* Gets every marker: its kind, its numbers and how many there are. May be
 * called from any of the interpreter's threads. */
typedef void (*orvo_marker_sink)(void *handle, int kind, const long *numbers, int count);

/* Sets the sink of every instance in the process (NULL: the error output
 * again). Set it before a run starts; the handle is passed back as is. */
GSDLLEXPORT void orvo_set_marker_sink(orvo_marker_sink sink, void *handle);

/* Inside the library: hands one marker to the sink, or writes its line to
 * the error output of the instance that mem belongs to. */
struct gs_memory_s;
void orvo_send_marker(const struct gs_memory_s *mem, int kind, const long *numbers, int count);

#ifdef __cplusplus
}
#endif

#endif /* gdevorvomark_INCLUDED */
