/* What the output devices of orvoGhostscript share: the output settings
 * that the front-end and jobs set through device parameters, the output
 * folder handling, the 1-bit CCITT G4 TIFF files and the progress marker
 * lines that the front-end turns into progress reports.
 */

#ifndef gdevorvo_INCLUDED
#define gdevorvo_INCLUDED

#include "gdevtifs.h"   /* first: it includes tiffio.h before gdevprn.h */
#include "gdevprn.h"

#define ORVO_PATH_SIZE 4096             /* folder and file names, with NUL */
#define ORVO_SEP_NAME_SIZE 256          /* rule names, with NUL */
#define ORVO_MAX_SEP_RULES 256

/* The value that get_params reports for OutputFolder; putting it back (or
   an empty string) keeps the folder. */
#define ORVO_DUMMY_FOLDER "DummyVRIPFolder"
/* The rule name that gives the mode of every separation not listed. */
#define ORVO_OTHER_COLORS "Other colors in job"

/* Output modes of a separation rule; any other value never keeps the file. */
#define ORVO_MODE_NEVER 0
#define ORVO_MODE_ALWAYS 1
#define ORVO_MODE_IF_INKED 2

typedef struct orvo_sep_rule_s {
    char name[ORVO_SEP_NAME_SIZE];
    int mode;
} orvo_sep_rule;

typedef struct orvo_output_settings_s {
    char output_folder[ORVO_PATH_SIZE];
    bool override_screening;
    bool negative_print;
    int rule_count;
    orvo_sep_rule rules[ORVO_MAX_SEP_RULES];
} orvo_output_settings;

/* The largest page the device takes, in points (1/72 inch), either way
   round; 0 for no limit. Set on the command line (MaxPageWidth,
   MaxPageHeight) and fixed once a job runs. */
typedef struct orvo_page_limit_s {
    float width;
    float height;
} orvo_page_limit;

/* ---- Device parameters ---- */

/* Writes the fixed reported values of OutputFolder, SeparationsOutput,
   OverrideScreening and NegativePrint. */
int orvo_get_output_params(gs_param_list *plist);
/* Reads OutputFolder, OverrideScreening, NegativePrint and
   SeparationsOutput in that order; the first error ends the reading. A
   refused value (too long, or a folder the job may not write to) is
   reported on the error output and leaves the setting as it was; through
   setpagedevice the refusal is handled by the page device's Policies. */
int orvo_put_output_params(gx_device *dev, gs_param_list *plist,
                           orvo_output_settings *settings);

/* The single parameters, for devices that take only some of them. */
int orvo_get_output_folder_param(gs_param_list *plist);
int orvo_put_output_folder_param(gx_device *dev, gs_param_list *plist,
                                 char folder[ORVO_PATH_SIZE]);
int orvo_get_bool_param(gs_param_list *plist, const char *name, bool reported);
int orvo_put_bool_param(gs_param_list *plist, const char *name, bool *value);
int orvo_get_separation_rules_param(gs_param_list *plist);
int orvo_put_separation_rules_param(gx_device *dev, gs_param_list *plist,
                                    orvo_output_settings *settings);

/* Reports MaxPageWidth and MaxPageHeight. */
int orvo_get_page_limit_params(gs_param_list *plist, const orvo_page_limit *limit);
/* Reads MaxPageWidth and MaxPageHeight while no job runs (a job's values
   are refused); once one runs, refuses a new page size (PageSize,
   .MediaSize, or HWSize at the new or current resolution) that exceeds the
   limit:
   before the device is resized, so that no such page is ever laid out or
   rendered.
   A refused page is reported with the %%TWORVOPAGEREFUSED marker and
   gs_error_rangecheck is returned. Call before the base put_params. */
int orvo_put_page_limit_params(gx_device *dev, gs_param_list *plist,
                               orvo_page_limit *limit);

/* The output mode of a separation: ORVO_MODE_ALWAYS when override
   screening is off, else the first rule with the exact name, else the
   "Other colors in job" rule, else ORVO_MODE_ALWAYS. */
int orvo_separation_mode(const orvo_output_settings *settings,
                         const char *name);

/* ---- Folders and file names ---- */

/* Formats a path below the folder: the folder, a "/" unless the folder is
   empty or ends in one, then the formatted rest. gs_error_rangecheck when
   the result does not fit into ORVO_PATH_SIZE bytes. */
int orvo_build_path(char path[ORVO_PATH_SIZE], const char *folder,
                    const char *format, ...);

/* Creates the folder of a file (its name up to the last "/"), creating
   missing parents, and empties it. gs_error_invalidfileaccess when the
   folder cannot be created. */
int orvo_prepare_file_folder(const char *file_name);

/* Creates a folder and missing parents (mode 0777); 0 when the path exists
   or was made, -1 otherwise. */
int orvo_make_folder(const char *path);

/* Deletes every entry of a folder, subfolders with their contents, without
   following symbolic links; failures are ignored. */
void orvo_empty_folder(const char *path);

/* ---- TIFF output ---- */

/* One 1-bit CCITT G4 TIFF page file being written. */
typedef struct orvo_tiff_s {
    gp_file *file;
    TIFF *tif;
    char *open_name;    /* the name as given to the interpreter's file call */
    int rows_per_strip;
} orvo_tiff;

/* Rows per strip so that a strip holds at most 32768 bytes of
   uncompressed 1-bit data. */
int orvo_tiff_rows_per_strip(int width);

/* Opens the file through the interpreter's output-file call (so that its
   path control applies) and begins a TIFF page of the device's size and
   resolution: 1 bit, CCITT G4, min-is-white, rows_per_strip rows a strip. */
int orvo_tiff_open(gx_device_printer *pdev, const char *file_name,
                   int rows_per_strip, orvo_tiff *out);
/* Ends the TIFF page when end_page is set, then closes the file. Safe on
   a file that is not open. */
int orvo_tiff_close(gx_device_printer *pdev, orvo_tiff *t, bool end_page);

/* ---- Pages written band by band ---- */

/* The lines of a page go into its files band by band: each band is made
   into the files' 1-bit lines and CCITT G4 encoded on one of the
   interpreter's rendering threads (NumRenderingThreads; none: on the
   interpreter's thread), and the encoded strips go into the files in page
   order on the interpreter's thread. Bands are cut where the interpreter
   cuts them and strips where the files want them (orvo_tiff_rows_per_strip);
   each strip is encoded on its own, so the files are the same whatever the
   number of threads. */

typedef struct orvo_page_output_s orvo_page_output;

/* Makes the 1-bit lines of page line y, which is line `row` of the band
   device bdev: lines[f] for each output file f, a pointer into bdev's
   memory, into scratch (scratch_size bytes of the calling thread's own)
   or to a constant line of the page. Sets inked[f] when the line carries
   ink for a file whose ink is looked for. Runs on rendering threads, so it
   only reads the page output and the device. */
typedef int (*orvo_make_lines_proc)(const orvo_page_output *page,
                                    gx_device *bdev, int row, int y,
                                    byte *scratch, byte **lines, bool *inked);

struct orvo_page_output_s {
    gx_device_printer *pdev;
    int num_files;
    orvo_tiff *files;           /* open, their TIFF pages begun */
    int rows_per_strip;         /* the files' */
    orvo_make_lines_proc make_lines;
    uint scratch_size;
    const void *device_data;    /* what make_lines reads besides the device */
    bool *inked;                /* num_files flags: ink found in some band */
};

/* Fetches raster line `row` of a (band) device as params ask. */
int orvo_get_line(gx_device *bdev, int row, gs_get_bits_params_t *params);

/* Writes every line of the page into the page's files, with the line
   progress markers. Once a stop has been asked for, any failure is
   gs_error_interrupt. */
int orvo_write_page(orvo_page_output *page);

/* ---- Progress markers (through the marker sink, gdevorvomark.h) ---- */

void orvo_report_page_begin(const gx_device *dev, int page, int width,
                            int height);
/* After raster line y has gone out: the line marker for every tenth line,
   and again at the end of a strip whose end line number is a multiple of
   ten. */
void orvo_report_line_written(const gx_device *dev, int y,
                              int rows_per_strip, int height);
void orvo_report_page_end(const gx_device *dev, int page);
/* A page of width x height points refused for its size. */
void orvo_report_page_refused(const gx_device *dev, double width, double height);

#endif /* gdevorvo_INCLUDED */
