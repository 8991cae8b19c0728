/* What the output devices of orvoGhostscript share: output settings,
 * output folders, 1-bit CCITT G4 TIFF files and progress marker lines.
 */

#define _GNU_SOURCE     /* nftw's flags */

#include "stdint_.h"
#include "gdevorvo.h"

#include <errno.h>
#include <ftw.h>
#include <stdarg.h>
#include "stat_.h"
#include "string_.h"
#include "unistd_.h"
#include "gp.h"
#include "gserrors.h"
#include "gslibctx.h"
#include "gsparam.h"
#include "gstiffio.h"

/* Uncompressed bytes that one TIFF strip may hold. */
#define ORVO_MAX_STRIP_BYTES 32768

/* ---------------- Device parameters ---------------- */

int
orvo_get_output_folder_param(gs_param_list *plist)
{
    gs_param_string folder;

    param_string_from_string(folder, ORVO_DUMMY_FOLDER);
    return param_write_string(plist, "OutputFolder", &folder);
}

int
orvo_get_bool_param(gs_param_list *plist, const char *name, bool reported)
{
    return param_write_bool(plist, name, &reported);
}

int
orvo_get_separation_rules_param(gs_param_list *plist)
{
    static const char *const reported[2] = { ORVO_OTHER_COLORS, "1" };
    gs_param_string strings[2];
    gs_param_string_array rules;
    int i;

    for (i = 0; i < 2; i++)
        param_string_from_string(strings[i], reported[i]);
    rules.data = strings;
    rules.size = 2;
    rules.persistent = false;
    return param_write_string_array(plist, "SeparationsOutput", &rules);
}

int
orvo_get_output_params(gs_param_list *plist)
{
    int code;

    if ((code = orvo_get_output_folder_param(plist)) < 0 ||
        (code = orvo_get_separation_rules_param(plist)) < 0 ||
        (code = orvo_get_bool_param(plist, "OverrideScreening", true)) < 0 ||
        (code = orvo_get_bool_param(plist, "NegativePrint", false)) < 0)
        return code;
    return 0;
}

static int
refuse_param(gs_param_list *plist, const char *name, int code)
{
    param_signal_error(plist, name, code);
    return code;
}

/* Once the interpreter's path control is active a job is running: it may
   only move the output to a folder it is allowed to write into, so that a
   job cannot make the device create, empty or fill folders elsewhere. */
static bool
folder_writing_permitted(const gs_memory_t *mem, const char *folder)
{
    char inside[ORVO_PATH_SIZE];

    if (!gs_is_path_control_active(mem))
        return true;
    /* The first page folder stands for everything written below it. */
    if (orvo_build_path(inside, folder, "Page_0001") < 0)
        return false;
    return gp_validate_path(mem, inside, "w") == 0;
}

int
orvo_put_output_folder_param(gx_device *dev, gs_param_list *plist,
                             char folder[ORVO_PATH_SIZE])
{
    const char *name = "OutputFolder";
    char value[ORVO_PATH_SIZE];
    gs_param_string s;
    int code = param_read_string(plist, name, &s);

    if (code == 1)
        return 0;
    if (code < 0)
        return refuse_param(plist, name, code);
    if (s.size >= ORVO_PATH_SIZE) {
        emprintf2(dev->memory, "**** OutputFolder of %u bytes refused: at most %d.\n",
                  s.size, ORVO_PATH_SIZE - 1);
        return refuse_param(plist, name, gs_note_error(gs_error_rangecheck));
    }
    memcpy(value, s.data, s.size);
    value[s.size] = 0;
    if (value[0] == 0 || strcmp(value, ORVO_DUMMY_FOLDER) == 0)
        return 0;
    if (!folder_writing_permitted(dev->memory, value)) {
        emprintf1(dev->memory,
                  "**** OutputFolder %s refused: the job may not write there.\n",
                  value);
        return refuse_param(plist, name,
                            gs_note_error(gs_error_invalidfileaccess));
    }
    strcpy(folder, value);
    return 0;
}

int
orvo_put_bool_param(gs_param_list *plist, const char *name, bool *value)
{
    int code = param_read_bool(plist, name, value);

    if (code < 0)
        return refuse_param(plist, name, code);
    return 0;
}

/* Reads an array of (name, mode digit) string pairs. A trailing single
   string is ignored; the rules change only when the whole array is good. */
int
orvo_put_separation_rules_param(gx_device *dev, gs_param_list *plist,
                                orvo_output_settings *settings)
{
    const char *name = "SeparationsOutput";
    gs_param_string_array strings;
    int code = param_read_string_array(plist, name, &strings);
    int pairs, i;

    if (code == 1)
        return 0;
    if (code < 0)
        return refuse_param(plist, name, code);
    pairs = strings.size / 2;
    if (pairs > ORVO_MAX_SEP_RULES)
        pairs = ORVO_MAX_SEP_RULES;
    for (i = 0; i < pairs; i++) {
        if (strings.data[2 * i].size >= ORVO_SEP_NAME_SIZE) {
            emprintf2(dev->memory,
                      "**** SeparationsOutput name of %u bytes refused: at most %d.\n",
                      strings.data[2 * i].size, ORVO_SEP_NAME_SIZE - 1);
            return refuse_param(plist, name, gs_note_error(gs_error_rangecheck));
        }
    }
    for (i = 0; i < pairs; i++) {
        const gs_param_string *rule_name = &strings.data[2 * i];
        const gs_param_string *mode = &strings.data[2 * i + 1];
        orvo_sep_rule *rule = &settings->rules[i];

        memcpy(rule->name, rule_name->data, rule_name->size);
        rule->name[rule_name->size] = 0;
        rule->mode = (mode->size > 0 ? mode->data[0] : 0) - '0';
    }
    settings->rule_count = pairs;
    return 0;
}

int
orvo_put_output_params(gx_device *dev, gs_param_list *plist,
                       orvo_output_settings *settings)
{
    int code;

    if ((code = orvo_put_output_folder_param(dev, plist, settings->output_folder)) < 0 ||
        (code = orvo_put_bool_param(plist, "OverrideScreening", &settings->override_screening)) < 0 ||
        (code = orvo_put_bool_param(plist, "NegativePrint", &settings->negative_print)) < 0 ||
        (code = orvo_put_separation_rules_param(dev, plist, settings)) < 0)
        return code;
    return 0;
}

int
orvo_separation_mode(const orvo_output_settings *settings, const char *name)
{
    int other_mode = ORVO_MODE_ALWAYS;
    bool other_found = false;
    int i;

    if (!settings->override_screening)
        return ORVO_MODE_ALWAYS;
    for (i = 0; i < settings->rule_count; i++) {
        const orvo_sep_rule *rule = &settings->rules[i];

        if (strcmp(rule->name, name) == 0)
            return rule->mode;
        if (!other_found && strcmp(rule->name, ORVO_OTHER_COLORS) == 0) {
            other_mode = rule->mode;
            other_found = true;
        }
    }
    /* The "Other colors in job" rule may follow the named ones. */
    return other_mode;
}

/* ---------------- Folders and file names ---------------- */

int
orvo_build_path(char path[ORVO_PATH_SIZE], const char *folder,
                const char *format, ...)
{
    size_t len = strlen(folder);
    va_list args;
    int count;

    if (len >= ORVO_PATH_SIZE - 1)
        return_error(gs_error_rangecheck);
    memcpy(path, folder, len);
    if (len > 0 && folder[len - 1] != '/')
        path[len++] = '/';
    va_start(args, format);
    count = vsnprintf(path + len, ORVO_PATH_SIZE - len, format, args);
    va_end(args);
    if (count < 0 || (size_t)count >= ORVO_PATH_SIZE - len)
        return_error(gs_error_rangecheck);
    return 0;
}

int
orvo_make_folder(const char *path)
{
    struct stat st;
    char parent[ORVO_PATH_SIZE];
    const char *slash;

    if (stat(path, &st) == 0)
        return 0;
    if (mkdir(path, 0777) == 0)
        return 0;
    slash = strrchr(path, '/');
    if (errno != ENOENT || slash == NULL || slash == path ||
        strlen(path) >= ORVO_PATH_SIZE)
        return -1;
    memcpy(parent, path, slash - path);
    parent[slash - path] = 0;
    if (orvo_make_folder(parent) < 0)
        return -1;
    return (mkdir(path, 0777) == 0 || errno == EEXIST) ? 0 : -1;
}

static int
remove_entry(const char *path, const struct stat *st, int type, struct FTW *where)
{
    if (where->level > 0)
        remove(path);   /* a symbolic link is removed itself, never followed */
    return 0;
}

void
orvo_empty_folder(const char *path)
{
    struct stat st;

    /* A folder that is itself a symbolic link is left alone. */
    if (lstat(path, &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    nftw(path, remove_entry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

int
orvo_prepare_file_folder(const char *file_name)
{
    char folder[ORVO_PATH_SIZE];
    const char *slash = strrchr(file_name, '/');

    if (slash == NULL)
        return 0;       /* a bare name lives in the working folder */
    if (slash == file_name)
        return_error(gs_error_invalidfileaccess);
    memcpy(folder, file_name, slash - file_name);
    folder[slash - file_name] = 0;
    if (orvo_make_folder(folder) < 0)
        return_error(gs_error_invalidfileaccess);
    orvo_empty_folder(folder);
    return 0;
}

/* ---------------- TIFF output ---------------- */

int
orvo_tiff_rows_per_strip(int width)
{
    int bytes_per_row = (width + 7) / 8;
    int rows = bytes_per_row > 0 ? ORVO_MAX_STRIP_BYTES / bytes_per_row : 1;

    return rows > 0 ? rows : 1;
}

/* A relative name is anchored to the working folder, so that a leading
   "|" or "%device%" of a folder name is never read as a pipe or device. */
static int
anchor_name(const char *name, char *out, size_t size)
{
    const char *prefix = name[0] == '/' ? "" : "./";

    if (strlen(prefix) + strlen(name) >= size)
        return_error(gs_error_rangecheck);
    strcpy(out, prefix);
    strcat(out, name);
    return 0;
}

/* The interpreter's output-file call reads "%" as a format character, and
   job folders are named after job files ("50%off.ps"): double every "%". */
static int
escape_percent(const char *name, char *out, size_t size)
{
    size_t w = 0;

    for (; *name; name++) {
        if (w + 2 >= size)
            return_error(gs_error_rangecheck);
        if (*name == '%')
            out[w++] = '%';
        out[w++] = *name;
    }
    out[w] = 0;
    return 0;
}

static int
open_output_file(gx_device_printer *pdev, const char *file_name,
                 char *open_name, gp_file **file)
{
    gs_memory_t *mem = pdev->memory;
    char anchored[gp_file_name_sizeof];
    bool permit;
    int code;

    if ((code = anchor_name(file_name, anchored, sizeof(anchored))) < 0 ||
        (code = escape_percent(anchored, open_name, gp_file_name_sizeof)) < 0)
        return code;
    /* The folder was checked when it was set; let the file call pass the
       interpreter's path control for this one file. */
    permit = gp_validate_path(mem, anchored, "w") != 0;
    if (permit && (code = gs_add_control_path(mem, gs_permit_file_writing, anchored)) < 0)
        return code;
    code = gx_device_open_output_file((gx_device *)pdev, open_name, true, true, file);
    if (permit)
        gs_remove_control_path(mem, gs_permit_file_writing, anchored);
    return code;
}

static void
set_tiff_fields(gx_device_printer *pdev, TIFF *tif, int rows_per_strip)
{
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_GROUP4OPTIONS, 0);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows_per_strip);
}

int
orvo_tiff_open(gx_device_printer *pdev, const char *file_name, orvo_tiff *out)
{
    gs_memory_t *mem = pdev->memory->non_gc_memory;
    int save_depth = pdev->color_info.depth;
    int save_components = pdev->color_info.num_components;
    int code;

    memset(out, 0, sizeof(*out));
    out->open_name = (char *)gs_alloc_bytes(mem, gp_file_name_sizeof, "orvo_tiff_open");
    if (out->open_name == NULL)
        return_error(gs_error_VMerror);
    code = open_output_file(pdev, file_name, out->open_name, &out->file);
    if (code < 0) {
        out->file = NULL;
        orvo_tiff_close(pdev, out, false);
        return code;
    }
    out->tif = tiff_from_filep(pdev, file_name, out->file, ARCH_IS_BIG_ENDIAN, false);
    if (out->tif == NULL) {
        orvo_tiff_close(pdev, out, false);
        return_error(gs_error_ioerror);
    }
    out->rows_per_strip = orvo_tiff_rows_per_strip(pdev->width);
    /* Presented as a 1-bit device, the standard directory carries no ICC
       profile and describes one bit per pixel. */
    pdev->color_info.depth = 1;
    pdev->color_info.num_components = 1;
    code = tiff_set_fields_for_printer(pdev, out->tif, 1, 0, true);
    pdev->color_info.depth = save_depth;
    pdev->color_info.num_components = save_components;
    if (code < 0) {
        orvo_tiff_close(pdev, out, false);
        return code;
    }
    set_tiff_fields(pdev, out->tif, out->rows_per_strip);
    return 0;
}

int
orvo_tiff_write_line(orvo_tiff *t, byte *line, int y)
{
    if (TIFFWriteScanline(t->tif, line, y, 0) < 0)
        return_error(gs_error_ioerror);
    return 0;
}

int
orvo_tiff_close(gx_device_printer *pdev, orvo_tiff *t, bool end_page)
{
    int code = 0;

    if (t->tif != NULL) {
        if (end_page && !TIFFWriteDirectory(t->tif))
            code = gs_note_error(gs_error_ioerror);
        TIFFClose(t->tif);      /* leaves the file itself open */
        t->tif = NULL;
    }
    if (t->file != NULL) {
        int close_code = gx_device_close_output_file((gx_device *)pdev,
                                                     t->open_name, t->file);
        if (code == 0 && close_code < 0)
            code = close_code;
        t->file = NULL;
    }
    if (t->open_name != NULL) {
        gs_free_object(pdev->memory->non_gc_memory, t->open_name, "orvo_tiff_close");
        t->open_name = NULL;
    }
    return code;
}

/* ---------------- Progress marker lines ---------------- */

/* Each marker goes to the error output in one piece, so that the
   front-end sees it at the start of one chunk. */

void
orvo_report_page_begin(const gx_device *dev, int page, int width, int height)
{
    errprintf(dev->memory, "%%%%TWORVOBEGINPAGE: %d %d %d\n", page, width, height);
}

void
orvo_report_line_written(const gx_device *dev, int y, int rows_per_strip,
                         int height)
{
    int lines_done = y + 1;
    bool strip_ends = lines_done % rows_per_strip == 0 || lines_done == height;

    if (y % 10 == 0)
        errprintf(dev->memory, "%%%%TWORVOOUTLINE: %d\n", y);
    if (strip_ends && lines_done % 10 == 0)
        errprintf(dev->memory, "%%%%TWORVOOUTLINE: %d\n", lines_done);
}

void
orvo_report_page_end(const gx_device *dev, int page)
{
    errprintf(dev->memory, "%%%%TWORVOENDPAGE: %d\n", page);
}
