/*
 * libOrvoGS: the rasteriser front-end.
 *
 * Runs the orvoGhostscript interpreter on one PostScript or PDF job with the
 * system's output devices, screens, page set-up and transfer curve, and turns
 * the interpreter's progress marker lines into callbacks.
 *
 * The records below are shared by pointer with the application, so their
 * field order and field types must never change on one side only.
 */
#ifndef ORVOGS_H
#define ORVOGS_H

#include <stdint.h>

#if defined(ORVOGS_BUILDING_LIBRARY)
#define ORVOGS_API __attribute__((visibility("default")))
#else
#define ORVOGS_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One point of a transfer (calibration) curve, tones in percent. */
typedef struct rip_curve_point {
    double x; /* input tone, 0 to 100 */
    double y; /* output tone */
} rip_curve_point;

/* Print modes of a separation. */
enum {
    RIP_PRINT_NEVER = 0,
    RIP_PRINT_ALWAYS = 1,
    RIP_PRINT_IF_INKED = 2
};

/* One separation (ink) of the queue, in queue order. An empty name stands
 * for every colour of the job that the queue does not list. */
typedef struct rip_ink {
    char name[256];                /* UTF-8, NUL-terminated */
    int32_t print_mode;            /* RIP_PRINT_NEVER, _ALWAYS or _IF_INKED */
    double angle;                  /* screen angle in degrees */
    int32_t cell_width;            /* threshold cell, threshold screening */
    int32_t cell_height;
    char *threshold_file;          /* owned by the caller; may be empty */
    int32_t point_count;           /* entries in points */
    rip_curve_point *points;       /* ascending input order, or NULL */
    struct rip_ink *next;          /* NULL at the end */
} rip_ink;

/* Output devices. */
enum {
    RIP_DEVICE_SEPARATIONS = 0,    /* tiffsep1 */
    RIP_DEVICE_GRAY = 1,           /* tiffsep1g: interpreter halftoning */
    RIP_DEVICE_GRAY_THRESHOLD = 2  /* tiffsep1k: threshold screening; also any other value */
};

/* Screening modes. */
enum {
    RIP_SCREENING_SPOT = 0,
    RIP_SCREENING_WTS = 1,
    RIP_SCREENING_THRESHOLD = 2
};

/* Rotations. */
enum {
    RIP_ROTATE_NONE = 0,
    RIP_ROTATE_90 = 1,
    RIP_ROTATE_180 = 2,
    RIP_ROTATE_270 = 3,
    RIP_ROTATE_AUTO = 4
};

/* The parameters of one run; lengths in points (1/72 inch). */
typedef struct rip_params {
    int32_t device;
    int32_t screen_code;           /* passed on as -sScreenFrequency */
    double resolution_x;           /* dots per inch */
    double resolution_y;
    int32_t mirror;
    int32_t negative;
    int32_t rotation;
    double frequency_lpi;
    int32_t override_screening;
    int32_t screening_mode;
    int32_t reserved;              /* 0; not read */
    double printable_width;
    double printable_height;       /* not read */
    double page_width;
    double page_height;
    double offset_x;               /* not read */
    double offset_y;               /* not read */
    int32_t center_x;              /* not read */
    int32_t center_y;              /* not read */
    rip_ink *inks;                 /* NULL when the queue has no inks */
    double max_page_width;         /* the largest page the printer takes, */
    double max_page_height;        /* either way round; 0: no limit */
} rip_params;

/* Progress reports; any entry may be NULL. Results of all but
 * check_interrupts are ignored. page_refused_cb: the job asked for a page of
 * width x height points, larger than max_page_width x max_page_height; the
 * page is refused before anything of it is laid out (the job then usually
 * ends with the interpreter's error). A nonzero result of check_interrupts stops the run (-6); the
 * interpreter's report of that stop (its error and stacks) is not passed to
 * the stdio callbacks. */
typedef struct process_callbacks {
    int (*interpreter_cb)(long position);
    int (*startpage_cb)(int page, int width, int height);
    int (*endpage_cb)(int page);
    int (*outline_cb)(int line);
    int (*check_interrupts)(void);
    int (*page_refused_cb)(int width, int height);
} process_callbacks;

/* The interpreter's standard streams; any entry may be NULL, in which case
 * the process's own stream is used. Output arrives one line at a time,
 * NUL-terminated and without its line end. */
typedef struct stdio_callbacks {
    int (*stdin_cb)(char *buffer, int length);
    int (*stdout_cb)(char *line, int length);
    int (*stderr_cb)(char *line, int length);
} stdio_callbacks;

/* Results of orvogs_process(). Any other value is a negative error code of
 * the interpreter, passed on unchanged. */
#define ORVOGS_OK 0
/* The interpreter reported an error; its message arrives through stderr_cb. */
#define ORVOGS_ERR_INTERPRETER 1
/* resolution_x or resolution_y is 0 or below (or not a number); nothing ran. */
#define ORVOGS_ERR_RESOLUTION 2
/* No memory for the prologue. */
#define ORVOGS_ERR_NO_MEMORY (-1)
/* Stopped through check_interrupts, while running or while waiting for
 * another call to end (the interpreter's interrupt code). */
#define ORVOGS_STOPPED (-6)
/* output_folder is longer than 4080 bytes; nothing ran. */
#define ORVOGS_ERR_FOLDER_TOO_LONG (-15)
/* job_file names something other than a regular file (a folder, a FIFO, a
 * device); nothing ran, and the reason arrives through stderr_cb. */
#define ORVOGS_ERR_NOT_A_FILE (-9)
/* job_file cannot be opened for reading (it names nothing, or the process
 * may not read it); nothing ran, and the reason arrives through stderr_cb. */
#define ORVOGS_ERR_UNREADABLE (-22)
/* The run's temporary folder could not be made; nothing ran, and the
 * reason arrives through stderr_cb. */
#define ORVOGS_ERR_TEMP_FOLDER (-12)

/*
 * Rasterises job_file into output_folder. A relative job_file is taken in
 * the working directory. The caller keeps every argument alive for the
 * call. Callbacks run on the calling thread.
 *
 * The job file is opened once, before the run, and the job reads it and
 * no other file of its folder, whatever its name: the interpreter gets it
 * as "/proc/self/fd/<n>" (its messages name the file so).
 *
 * Each run gets a temporary folder of its own, "orvogs-XXXXXX" in $TMPDIR
 * (or /tmp), entered only by the process's user and removed when the run
 * ends: the interpreter makes its temporary files and its nominal output
 * file "lll" there, and the job may use no other temporary folder. The run
 * holds an exclusive flock on the folder while it lasts, so that one left
 * by a killed program can be told from one in use.
 *
 * One job runs at a time per process: a call made while another runs waits
 * for it to end and then runs its own job. While it waits it asks its own
 * check_interrupts about every 100 ms; when that asks to stop, the call
 * returns ORVOGS_STOPPED without running. The numeric locale (LC_NUMERIC)
 * of the whole process is "C" while a job runs.
 *
 * Returns one of the codes above.
 */
ORVOGS_API int orvogs_process(const char *job_file, const char *output_folder,
                              rip_params *params, process_callbacks *callbacks,
                              stdio_callbacks *stdio);

/*
 * Builds the PostScript prologue for params: screens, separations, negative,
 * page size, orientation, mirror and transfer curve. Returns a text from
 * malloc that the caller releases with free, or NULL when there is no
 * memory or the text would exceed 32000 bytes.
 */
ORVOGS_API char *collect_params(rip_params *params);

#ifdef __cplusplus
}
#endif

#endif /* ORVOGS_H */
