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

/* Why a run failed for a reason of the front-end's own codes below
 * (ORVOGS_ERR_MEMORY_LIMIT, ORVOGS_ERR_CRASHED, ORVOGS_ERR_FOLDER_TAKES_NO_DATA,
 * ORVOGS_ERR_THRESHOLD_FILE, ORVOGS_ERR_NO_INTERPRETER), as failure_cb gets
 * it. The texts live while the callback runs. */
typedef struct orvogs_failure {
    int code;                 /* the result orvogs_process returns */
    const char *reason;       /* one line in English; given to stderr_cb
                                 instead when there is no failure_cb */
    int64_t memory_limit;     /* ORVOGS_ERR_MEMORY_LIMIT: the limit in bytes */
    int signal;               /* ORVOGS_ERR_CRASHED: the signal that ended the
                                 interpreter, 0 when it ended without a result */
    int folder_kind;          /* ORVOGS_ERR_FOLDER_TAKES_NO_DATA: which folder */
    const char *path;         /* ORVOGS_ERR_FOLDER_TAKES_NO_DATA: the folder;
                                 ORVOGS_ERR_THRESHOLD_FILE: the file */
    const char *system_reason; /* the reason in a few words: the system's for
                                  ORVOGS_ERR_FOLDER_TAKES_NO_DATA ("No space
                                  left on device"), the front-end's for
                                  ORVOGS_ERR_THRESHOLD_FILE ("it is not a regular
                                  file") and ORVOGS_ERR_NO_INTERPRETER */
} orvogs_failure;

/* The folders of a run. */
enum {
    ORVOGS_FOLDER_OUTPUT = 0,    /* output_folder */
    ORVOGS_FOLDER_TEMPORARY = 1  /* the run's own temporary folder */
};

/* Progress reports; any entry may be NULL. Results of all but
 * check_interrupts are ignored. page_refused_cb: the job asked for a page of
 * width x height points, larger than max_page_width x max_page_height; the
 * page is refused before anything of it is laid out (the job then usually
 * ends with the interpreter's error). A nonzero result of check_interrupts
 * stops the run (ORVOGS_STOPPED); the interpreter's report of that stop
 * (its error and stacks) is not passed to the stdio callbacks.
 * check_interrupts is asked about every 50 ms while the run lasts.
 * failure_cb: called once, just before orvogs_process returns one of the
 * codes that orvogs_failure lists, with the details; without it the reason
 * arrives as a line through stderr_cb. */
typedef struct process_callbacks {
    int (*interpreter_cb)(long position);
    int (*startpage_cb)(int page, int width, int height);
    int (*endpage_cb)(int page);
    int (*outline_cb)(int line);
    int (*check_interrupts)(void);
    int (*page_refused_cb)(int width, int height);
    int (*failure_cb)(const orvogs_failure *failure);
} process_callbacks;

/* The interpreter's standard streams; any entry may be NULL, in which case
 * the process's own stream is used. Output arrives one line at a time,
 * NUL-terminated and without its line end, at most 10000 bytes (a longer
 * line arrives in pieces). A job that prints faster than the callbacks take
 * its lines waits for them: what a job prints never piles up. stdin_cb is
 * asked when the job reads its standard input. */
typedef struct stdio_callbacks {
    int (*stdin_cb)(char *buffer, int length);
    int (*stdout_cb)(char *line, int length);
    int (*stderr_cb)(char *line, int length);
} stdio_callbacks;

/* Results of orvogs_process(). Any other value is a negative error code of
 * the interpreter, passed on unchanged. The front-end's own codes are 2 and
 * up: the interpreter's are all negative (its fatal error -100 is given as
 * ORVOGS_ERR_INTERPRETER). */
#define ORVOGS_OK 0
/* The interpreter reported an error; its message arrives through stderr_cb. */
#define ORVOGS_ERR_INTERPRETER 1
/* resolution_x or resolution_y is 0 or below (or not a number); nothing ran. */
#define ORVOGS_ERR_RESOLUTION 2
/* The job needed more memory than a run may take (at most 2 GiB, at most
 * half the machine's memory; the environment variable
 * VARNIXRIP_MEMORY_LIMIT, in MiB, may lower it). The reason names the
 * limit. The reasons of this and the following codes arrive through
 * failure_cb, or without it through stderr_cb. */
#define ORVOGS_ERR_MEMORY_LIMIT 3
/* The interpreter's process ended of a signal that nobody asked for (a
 * crash) or without a result; the reason: "The interpreter ended with
 * signal 11 (Segmentation fault)". */
#define ORVOGS_ERR_CRASHED 4
/* The run failed, and output_folder or the run's temporary folder takes no
 * data (a full disk, a folder that may not be written): the job is not at
 * fault. Looked at while the run's folders still stand; failure_cb gets
 * the folder and the system's reason. */
#define ORVOGS_ERR_FOLDER_TAKES_NO_DATA 5
/* A threshold file that the run's screens need is not a regular file of at
 * most 4 MiB, cannot be read, or is reached through a symbolic link that
 * another user made; nothing ran. */
#define ORVOGS_ERR_THRESHOLD_FILE 6
/* The interpreter's process (orvogs-run, beside this library) could not be
 * started; nothing ran. */
#define ORVOGS_ERR_NO_INTERPRETER 7
/* No memory for the prologue. */
#define ORVOGS_ERR_NO_MEMORY (-1)
/* Stopped through check_interrupts, while running or while waiting for
 * another call to end (the interpreter's interrupt code), whatever the
 * interpreter answered. */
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
 * call. Callbacks run on the calling thread while the call runs, never
 * after it has returned.
 *
 * The interpreter runs in a process of its own, orvogs-run, which lies in
 * the folder of this library and lives only as long as the call: a job
 * that crashes the interpreter, takes all the memory it may have, opens
 * files by the hundred or runs on inside one long operation ends with that
 * process, and the caller's process goes on. The process runs in the "C"
 * locale; it gets the job file, its channel to this library and nothing
 * else of the caller's open files; it may take the memory that
 * ORVOGS_ERR_MEMORY_LIMIT names and keep 256 files open at a time, and it
 * dies with the caller's process. The job's output, its progress markers
 * and its reads of its standard input travel over one channel that only
 * the two write, so no text a job prints is ever taken for a marker.
 *
 * A stop asked for through check_interrupts is passed on at once; a run
 * that has not ended a second later is killed. Either way the call returns
 * ORVOGS_STOPPED.
 *
 * The job file is opened once, before the run, and the job reads it and
 * no other file of its folder, whatever its name: the interpreter gets it
 * as "/proc/self/fd/4" (its messages name the file so). Threshold files
 * are opened and read the same way, by this library, and the interpreter
 * reads copies of them.
 *
 * Each run gets a temporary folder of its own, "orvogs-XXXXXX" in $TMPDIR
 * (or /tmp), entered only by the process's user and removed when the run
 * ends: the interpreter makes its temporary files and its nominal output
 * file "lll" there, and the job may use no other temporary folder. The run
 * holds an exclusive flock on the folder from the moment it bears that name,
 * so that one left by a killed program can be told from one in use.
 *
 * One job runs at a time per process: a call made while another runs waits
 * for it to end and then runs its own job. While it waits it asks its own
 * check_interrupts about every 100 ms; when that asks to stop, the call
 * returns ORVOGS_STOPPED without running. The numeric locale (LC_NUMERIC)
 * of the whole calling process is "C" while a job runs.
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
