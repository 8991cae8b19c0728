/* The one way out of the library for progress markers: the embedding
 * program's marker sink, or lines on the error output without one (see
 * gdevorvomark.h).
 */

#include "std.h"
#include "gsmemory.h"
#include "gsmalloc.h"
#include "stream.h"
#include "gxclio.h"
#include "gdevorvomark.h"

/* Set before a run starts and only read while it runs. */
static orvo_marker_sink marker_sink = NULL;
static void *marker_handle = NULL;

GSDLLEXPORT void
orvo_set_marker_sink(orvo_marker_sink sink, void *handle)
{
    marker_sink = sink;
    marker_handle = handle;
}

/* The line tag of each marker kind; NULL for a marker without a line. */
static const char *
marker_tag(int kind)
{
    switch (kind) {
    case ORVO_MARKER_READ_POSITION: return "%%OTWGSFPS:";
    case ORVO_MARKER_PAGE_BEGIN:    return "%%TWORVOBEGINPAGE:";
    case ORVO_MARKER_LINE_WRITTEN:  return "%%TWORVOOUTLINE:";
    case ORVO_MARKER_PAGE_END:      return "%%TWORVOENDPAGE:";
    case ORVO_MARKER_PAGE_REFUSED:  return "%%TWORVOPAGEREFUSED:";
    default:                        return NULL;
    }
}

void
orvo_send_marker(const gs_memory_t *mem, int kind, const long *numbers, int count)
{
    const char *tag;

    if (count > ORVO_MARKER_MAX_NUMBERS)
        count = ORVO_MARKER_MAX_NUMBERS;
    if (marker_sink != NULL) {
        marker_sink(marker_handle, kind, numbers, count);
        return;
    }
    tag = marker_tag(kind);
    if (tag == NULL || mem == NULL)
        return;
    /* One piece per marker, so that a reader sees it at the start of one
       chunk. */
    switch (count) {
    case 1:
        errprintf(mem, "%s %ld\n", tag, numbers[0]);
        break;
    case 2:
        errprintf(mem, "%s %ld %ld\n", tag, numbers[0], numbers[1]);
        break;
    case 3:
        errprintf(mem, "%s %ld %ld %ld\n", tag, numbers[0], numbers[1], numbers[2]);
        break;
    default:
        errprintf(mem, "%s\n", tag);
        break;
    }
}

void
orvo_report_read_position(const gs_memory_t *mem, gs_offset_t position)
{
    long number = (long)position;

    orvo_send_marker(mem, ORVO_MARKER_READ_POSITION, &number, 1);
}

void
orvo_report_memory_limit(const gs_memory_t *mem)
{
    orvo_send_marker(mem, ORVO_MARKER_MEMORY_LIMIT, NULL, 0);
}

void
orvo_report_no_room(int error)
{
    const long number = error;

    orvo_send_marker(NULL, ORVO_MARKER_NO_ROOM, &number, 1);
}
